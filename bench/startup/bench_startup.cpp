// Start-up of the programs as whole processes: --help and batch runs on tiny inputs, each
// run in turn with a plain C++ hello-world process (the reference) so that both see the
// same machine. Counters: the medians of both, and the program's median over the hello
// world's in milliseconds (the goal for batch runs: within 5 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path BenchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zarv_bench_startup_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    const std::filesystem::path source(ZARV_SOURCE_DIR);
    std::filesystem::copy_file(source / "tools/xconv/testdata/sign.x", path / "tiny.x");
    std::filesystem::copy_file(source / "tools/strelvo/testdata/street.txt", path / "street.txt");
    return path;
  }();
  return folder;
}

// Runs a program with its output thrown away; the wall seconds it took, or -1 when it
// could not be started or failed.
double RunProcess(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

std::string Program(const std::string& name) {
  return std::string(ZARV_BIN_DIR) + "/" + name;
}

void MeasureAgainstHelloWorld(benchmark::State& state, const std::vector<std::string>& command) {
  const std::vector<std::string> hello = {Program("startup_hello_world")};
  if (RunProcess(command) < 0 || RunProcess(hello) < 0) {  // the warm-up
    state.SkipWithError("the program or the hello world failed");
    return;
  }
  std::vector<double> programTimes;
  std::vector<double> helloTimes;
  for (auto _ : state) {
    const double seconds = RunProcess(command);
    state.SetIterationTime(std::max(seconds, 0.0));
    state.PauseTiming();
    programTimes.push_back(seconds);
    helloTimes.push_back(RunProcess(hello));
    state.ResumeTiming();
  }
  const double program = Median(programTimes);
  const double reference = Median(helloTimes);
  state.counters["median_ms"] = program * 1e3;
  state.counters["hello_world_median_ms"] = reference * 1e3;
  state.counters["ms_over_hello_world"] = (program - reference) * 1e3;
}

void BM_XConvBatchTinyFile(benchmark::State& state) {
  MeasureAgainstHelloWorld(state, {Program("ZarvXConv"), "--no-window", (BenchFolder() / "tiny.x").string()});
}
void BM_XConvHelp(benchmark::State& state) {
  MeasureAgainstHelloWorld(state, {Program("ZarvXConv"), "--help"});
}
void BM_StrelvoBatchCompile(benchmark::State& state) {
  MeasureAgainstHelloWorld(
      state, {Program("Strelvo"), "--no-window", "compile", (BenchFolder() / "street.txt").string()});
}
void BM_StrelvoHelp(benchmark::State& state) {
  MeasureAgainstHelloWorld(state, {Program("Strelvo"), "--help"});
}
void BM_LakivoHelp(benchmark::State& state) {
  MeasureAgainstHelloWorld(state, {Program("Lakivo"), "--help"});
}
void BM_ObjEditHelp(benchmark::State& state) {
  MeasureAgainstHelloWorld(state, {Program("ZarvObjEdit"), "--help"});
}

constexpr int Runs = 21;
BENCHMARK(BM_XConvBatchTinyFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);
BENCHMARK(BM_XConvHelp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);
BENCHMARK(BM_StrelvoBatchCompile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);
BENCHMARK(BM_StrelvoHelp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);
BENCHMARK(BM_LakivoHelp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);
BENCHMARK(BM_ObjEditHelp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
