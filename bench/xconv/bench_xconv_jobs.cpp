// A batch run of the built converter on 200 .x files as a whole process, one file at a
// time (--jobs 1) against two at a time (--jobs 2), in the same run: what a user waits for
// when converting a folder of meshes. The ratio counter is one-by-one time over parallel
// time (the speed-up); the goal on two processors is 1.7.
//
// The files: one grid mesh each of 1,600 to 2,600 vertices with normals, texture
// coordinates and a material, as scenery objects have, written once to a folder of this run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int FileCount = 200;

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

std::string GridXFile(int columns, int rows) {
  const int vertexCount = (columns + 1) * (rows + 1);
  const int triangles = 2 * columns * rows;
  std::string faces = std::to_string(triangles) + ";\r\n";
  for (int t = 0; t < triangles; ++t) {
    const int quad = t / 2, x = quad % columns, z = quad / columns;
    const int a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
    faces += t % 2 == 0 ? "3;" + std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(b)
                        : "3;" + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
    faces += t + 1 < triangles ? ";,\r\n" : ";;\r\n";
  }
  const auto separator = [&](int v) { return std::string(v + 1 < vertexCount ? ",\r\n" : ";\r\n"); };
  std::string text =
      "xof 0302txt 0032\r\nFrame Ground {\r\nMesh Grid {\r\n" + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v)
    text += Fixed((v % (columns + 1)) * 0.5) + ";" + Fixed(0.01 * (v % 11)) + ";" +
            Fixed((v / (columns + 1)) * 0.5) + ";" + separator(v);
  text += faces + "MeshNormals {\r\n" + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v) text += Fixed(0.05 * (v % 5)) + ";0.998749;0.000000;" + separator(v);
  text += faces + "}\r\nMeshTextureCoords {\r\n" + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v)
    text += Fixed((v % (columns + 1)) / double(columns)) + ";" + Fixed((v / (columns + 1)) * 0.01) + ";" +
            separator(v);
  text +=
      "}\r\nMeshMaterialList {\r\n1;\r\n1;\r\n0;;\r\nMaterial Paint "
      "{\r\n0.800000;0.800000;0.800000;1.000000;;\r\n"
      "20.000000;\r\n1.000000;1.000000;1.000000;;\r\n0.000000;0.000000;0.000000;;\r\n}\r\n}\r\n}\r\n}\r\n";
  return text;
}

std::filesystem::path BenchFolder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zarv_bench_xconv_jobs_" + std::to_string(::getpid()));
  return folder;
}

// The files, written once.
const std::vector<std::string>& BatchFiles() {
  static const std::vector<std::string> files = [] {
    std::filesystem::create_directories(BenchFolder());
    std::vector<std::string> paths;
    for (int i = 0; i < FileCount; ++i) {
      const std::string path = (BenchFolder() / ("object" + std::to_string(i) + ".x")).string();
      std::ofstream(path, std::ios::binary) << GridXFile(40, 40 + (i % 5) * 5);
      paths.push_back(path);
    }
    return paths;
  }();
  return files;
}

// Runs the converter over every file and waits for it; false when it did not succeed.
bool RunConverter(const std::string& jobs) {
  std::vector<std::string> args = {std::string(ZARV_BIN_DIR) + "/ZarvXConv", "--no-window", "--jobs", jobs};
  args.insert(args.end(), BatchFiles().begin(), BatchFiles().end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds per one-by-one run, measured first in the same run: the reference.
double SecondsOneByOne = 0.0;

void BM_XConvBatchProcess(benchmark::State& state) {
  const std::string jobs = std::to_string(state.range(0));
  BatchFiles();
  if (!RunConverter(jobs)) {  // the warm-up: the program and the files in the system's cache
    state.SkipWithError("ZarvXConv failed on the files");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RunConverter(jobs);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  seconds /= static_cast<double>(state.iterations());
  if (state.range(0) == 1) SecondsOneByOne = seconds;
  if (state.range(0) > 1 && SecondsOneByOne > 0.0) state.counters["speedup"] = SecondsOneByOne / seconds;
  state.counters["files"] = FileCount;
  state.SetLabel("--jobs " + jobs);
}
BENCHMARK(BM_XConvBatchProcess)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
