// A small program around RunBatchJobs for the tests: it "converts" the names on its command
// line two at a time. "two" makes its worker die; "whoami" prints which program the worker
// runs and whether it was started as a worker. Every other name prints a problem line on
// stderr and a log line on stdout.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/xconv/batch_jobs.h"

int main(int argc, char** argv) {
  using namespace zarv::tools::xconv;
  const std::vector<std::string> files(argv + 1, argv + argc);
  return RunBatchJobs(
      files, 2,
      [&](size_t index, std::FILE* out, std::FILE* err) {
        if (files[index] == "two") std::abort();
        if (files[index] == "whoami") {
          std::error_code ec;
          const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
          std::fprintf(out, "exe=%s worker=%d\n", exe.c_str(), StartedAsBatchWorker() ? 1 : 0);
          return true;
        }
        std::fprintf(err, "problem %zu\n", index);
        std::fprintf(out, "log %zu\n", index);
        return true;
      },
      stdout, stderr);
}
