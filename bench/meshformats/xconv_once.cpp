// A fresh process that converts one .x file as the converter's batch run does, without
// any window toolkit: the whole-process side of the cold-memory figure.
//
// usage: xconv_once [--batch-allocator] [--warm RUNS] FILE.x
//   --batch-allocator  ConfigureAllocatorForBatch() first, as a batch program would
//   --warm RUNS        converts RUNS times in this process and prints the median
//                      milliseconds of the runs after the first (the warm figure)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_to_z3d.h"
#include "engine/meshformats/z3d_file.h"
#include "platform/memory/large_buffers.h"

namespace zarv::engine {

using namespace zarv::engine;

namespace {

bool ConvertOnce(const std::string& path) {
  ConvertOptions options;  // the check boxes' defaults
  std::unique_ptr<TXFileData> root;
  if (!LoadXFile(path, root)) return false;
  std::vector<TZ3dOutput> outputs;
  TConvertReport report;
  if (!PrepareZ3dOutputs(root.get(), path, options, outputs, report)) return false;
  bool saved = true;
  for (const TZ3dOutput& output : outputs) saved = SaveZ3dFile(*output.Mesh, output.Path, options) && saved;
  return saved;
}

double WarmMedianMilliseconds(const std::string& path, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    ConvertOnce(path);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (run > 0) times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times.empty() ? 0 : times[times.size() / 2];
}

int Run(int argc, char** argv) {
  int warmRuns = 0;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--batch-allocator") == 0) {
      platform::ConfigureAllocatorForBatch();
    } else if (std::strcmp(argv[i], "--warm") == 0 && i + 1 < argc) {
      warmRuns = std::max(2, std::atoi(argv[++i]));
    } else {
      path = argv[i];
    }
  }
  if (path.empty()) {
    std::fputs("usage: xconv_once [--batch-allocator] [--warm RUNS] FILE.x\n", stderr);
    return 1;
  }
  if (warmRuns > 0) {
    std::printf("%.3f\n", WarmMedianMilliseconds(path, warmRuns));
    return 0;
  }
  return ConvertOnce(path) ? 0 : 1;
}

}  // namespace

}  // namespace zarv::engine

int main(int argc, char** argv) {
  return zarv::engine::Run(argc, argv);
}
