// Start-up of the programs as whole processes: --help and batch runs on tiny inputs, each
// run in turn with a plain C++ hello-world process (the reference) so that both see the
// same machine. Counters: the medians of both, and the program's median over the hello
// world's in milliseconds (the goal for batch runs: within 5 ms), in wall time and in
// processor time (user and system). A batch run that writes a file waits for the disk
// besides: the writer puts each file on the disk before it replaces the old one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The inputs in a folder of this run under `parent`.
std::filesystem::path MakeBenchFolder(const std::filesystem::path& parent, const std::string& name) {
  const std::filesystem::path path =
      parent / ("zarv_bench_startup_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(path);
  const std::filesystem::path source(ZARV_SOURCE_DIR);
  const auto overwrite = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(source / "tools/xconv/testdata/sign.x", path / "tiny.x", overwrite);
  std::filesystem::copy_file(source / "tools/strelvo/testdata/street.txt", path / "street.txt", overwrite);
  return path;
}

std::filesystem::path BenchFolder() {
  static const std::filesystem::path folder = MakeBenchFolder(std::filesystem::temp_directory_path(), "disk");
  return folder;
}

// A folder in memory (where there is one), where putting a file on the disk costs nothing:
// what is left is the start-up and the work.
std::filesystem::path MemoryFolder() {
  static const std::filesystem::path folder = MakeBenchFolder(
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path(),
      "memory");
  return folder;
}

struct ProcessTimes {
  double Wall = -1;  // -1: it could not be started or failed
  double Processor = 0;
};

// Runs a program with its output thrown away.
ProcessTimes RunProcess(std::vector<std::string> args) {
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
  if (failed != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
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
  if (RunProcess(command).Wall < 0 || RunProcess(hello).Wall < 0) {  // the warm-up
    state.SkipWithError("the program or the hello world failed");
    return;
  }
  std::vector<double> programWall, helloWall, programProcessor, helloProcessor;
  for (auto _ : state) {
    const ProcessTimes program = RunProcess(command);
    state.SetIterationTime(std::max(program.Wall, 0.0));
    state.PauseTiming();
    const ProcessTimes reference = RunProcess(hello);
    programWall.push_back(program.Wall);
    programProcessor.push_back(program.Processor);
    helloWall.push_back(reference.Wall);
    helloProcessor.push_back(reference.Processor);
    state.ResumeTiming();
  }
  state.counters["median_ms"] = Median(programWall) * 1e3;
  state.counters["hello_world_median_ms"] = Median(helloWall) * 1e3;
  state.counters["ms_over_hello_world"] = (Median(programWall) - Median(helloWall)) * 1e3;
  state.counters["cpu_ms_over_hello_world"] = (Median(programProcessor) - Median(helloProcessor)) * 1e3;
}

void BM_XConvBatchTinyFile(benchmark::State& state) {
  MeasureAgainstHelloWorld(state, {Program("ZarvXConv"), "--no-window", (BenchFolder() / "tiny.x").string()});
}
void BM_XConvBatchTinyFileInMemory(benchmark::State& state) {
  MeasureAgainstHelloWorld(state,
                           {Program("ZarvXConv"), "--no-window", (MemoryFolder() / "tiny.x").string()});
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
BENCHMARK(BM_XConvBatchTinyFileInMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);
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
  std::filesystem::remove_all(MemoryFolder(), ignored);
  return 0;
}
