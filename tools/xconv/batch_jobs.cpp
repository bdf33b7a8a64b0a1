#include "tools/xconv/batch_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/meshformats/x_to_z3d.h"
#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

extern char** environ;

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

namespace {

// Where a file's outputs go: its folder as the system resolves it and the name part every
// output begins with, both in lower case.
struct OutputPlace {
  std::string Folder;
  std::string Name;
};

OutputPlace OutputPlaceOf(const std::string& file) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(file, ec).lexically_normal().parent_path();
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, ec);
  if (!ec) folder = resolved.lexically_normal();
  const std::string base = Z3dOutputBase(FromOsPath(file));
  const size_t slash = base.find_last_of('/');
  return {LowerCase1252(FromOsPath(folder.string())),
          LowerCase1252(slash == std::string::npos ? base : base.substr(slash + 1))};
}

}  // namespace

bool OutputsMayMeet(const std::string& earlier, const std::string& later) {
  const OutputPlace a = OutputPlaceOf(earlier);
  const OutputPlace b = OutputPlaceOf(later);
  if (a.Folder != b.Folder) return false;
  return a.Name == b.Name || b.Name.rfind(a.Name + "_", 0) == 0 || a.Name.rfind(b.Name + "_", 0) == 0;
}

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// False at the end of the stream or on an error, also when only part of it came.
bool ReadAll(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

struct FileReport {
  std::string Out;
  std::string Err;
  bool Succeeded = false;
  bool QuitRequested = false;
};

// The bytes written into a memory file since the last call; the file is emptied for the
// next one. False when it could not be emptied.
bool TakeCaptured(int fd, std::string& bytes) {
  bytes.clear();
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
}

constexpr int WorkerCannotCapture = 3;
constexpr int WorkerGotUnknownFile = 4;

// The worker: its stdout and stderr become memory files, so everything a conversion prints
// (the prompter's messages too) is caught and sent back with the file's result.
[[noreturn]] void RunWorker(int taskFd, int reportFd, size_t fileCount, const ConvertFileForBatch& convert) {
  std::fflush(nullptr);  // nothing printed before may end up in the first file's report
  const int outFd = memfd_create("zarv-xconv-stdout", MFD_CLOEXEC);
  const int errFd = memfd_create("zarv-xconv-stderr", MFD_CLOEXEC);
  if (outFd < 0 || errFd < 0 || dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
    _exit(WorkerCannotCapture);
  uint32_t index = 0;
  while (ReadAll(taskFd, &index, sizeof index)) {
    if (index >= fileCount) _exit(WorkerGotUnknownFile);
    TBatchWorkerReport header;
    header.Index = index;
    header.Succeeded = convert(index, stdout, stderr) ? 1 : 0;
    header.QuitRequested = QuitRequested() ? 1 : 0;
    std::fflush(stdout);
    std::fflush(stderr);
    std::string out;
    std::string err;
    const bool canGoOn = TakeCaptured(outFd, out) && TakeCaptured(errFd, err);
    header.OutBytes = out.size();
    header.ErrBytes = err.size();
    if (!WriteAll(reportFd, &header, sizeof header) || !WriteAll(reportFd, out.data(), out.size()) ||
        !WriteAll(reportFd, err.data(), err.size()) || !canGoOn)
      break;
  }
  _exit(0);
}

// The program's command line as it was started, for its workers.
std::vector<std::string> OwnCommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = std::min(bytes.find('\0', start), bytes.size());
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// This process's environment with the worker variable naming this process.
std::vector<std::string> WorkerEnvironment() {
  const std::string prefix = std::string(BatchWorkerVariable) + "=";
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (std::string_view(*entry).rfind(prefix, 0) != 0) variables.emplace_back(*entry);
  variables.push_back(prefix + std::to_string(getpid()));
  return variables;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What a worker is started as: the program file, its command line and environment.
struct WorkerStart {
  std::string Program;
  std::vector<std::string> Args;
  std::vector<std::string> Environment;
};

std::optional<WorkerStart> HowToStartWorkers() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> args = OwnCommandLine();
  if (ec || args.empty()) return std::nullopt;
  return WorkerStart{self.string(), std::move(args), WorkerEnvironment()};
}

// Starts a worker reading its tasks from `taskFd` and writing its reports to `reportFd`.
// Its stdout and stderr lead nowhere until it captures them: what the program prints on its
// way to the batch run has been printed by this process already. Returns -1 on failure.
pid_t SpawnWorker(const WorkerStart& start, int taskFd, int reportFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, taskFd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, reportFd, BatchWorkerReportFd);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // This process ignores SIGPIPE while it runs the batch; the worker must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> args = start.Args;
  std::vector<std::string> environment = start.Environment;
  std::vector<char*> argv = PointersTo(args);
  std::vector<char*> envp = PointersTo(environment);
  pid_t child = -1;
  const int failed =
      posix_spawn(&child, start.Program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}

struct Worker {
  pid_t Pid = -1;
  int TaskFd = -1;    // the file indices go in here
  int ReportFd = -1;  // the reports come out here
  std::optional<size_t> Busy;
};

class JobRunner {
 public:
  JobRunner(const std::vector<std::string>& files, const ConvertFileForBatch& convert, std::FILE* out,
            std::FILE* err)
      : files_(files), convert_(convert), out_(out), err_(err), reports_(files.size()) {}

  int Run(size_t jobs) {
    workerStart_ = HowToStartWorkers();
    for (size_t i = 0; i < jobs; ++i)
      if (!StartWorker()) break;
    while (nextToPrint_ < files_.size() && !quit_) {
      HandOutFiles();
      if (BusyWorkers() == 0) {
        if (!workers_.empty()) break;  // cannot happen: a file only waits for one in progress
        ConvertNextHere();
        continue;
      }
      CollectReports();
      PrintReadyReports();
    }
    StopWorkers();
    // Files never handed out (after a worker could not be given one) are converted here.
    while (nextToPrint_ < files_.size() && !quit_) ConvertNextHere();
    return allSucceeded_ && !quit_ ? 0 : 1;
  }

 private:
  bool StartWorker() {
    if (!workerStart_) return false;
    int tasks[2];
    int reports[2];
    if (pipe2(tasks, O_CLOEXEC) != 0) return false;
    if (pipe2(reports, O_CLOEXEC) != 0) {
      close(tasks[0]);
      close(tasks[1]);
      return false;
    }
    // Every pipe end is closed on exec, so no worker holds another's end of input.
    const pid_t pid = SpawnWorker(*workerStart_, tasks[0], reports[1]);
    close(tasks[0]);
    close(reports[1]);
    if (pid < 0) {
      close(tasks[1]);
      close(reports[0]);
      return false;
    }
    workers_.push_back(Worker{pid, tasks[1], reports[0], std::nullopt});
    return true;
  }

  size_t BusyWorkers() const {
    return static_cast<size_t>(
        std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return w.Busy.has_value(); }));
  }

  // A file waits while an earlier one that may write the same outputs is converting.
  bool MustWait(size_t index) const {
    for (const Worker& worker : workers_)
      if (worker.Busy && OutputsMayMeet(files_[*worker.Busy], files_[index])) return true;
    return false;
  }

  void HandOutFiles() {
    for (size_t w = 0; w < workers_.size();) {
      Worker& worker = workers_[w];
      if (worker.Busy || nextToHand_ >= files_.size() || MustWait(nextToHand_)) {
        ++w;
        continue;
      }
      const uint32_t index = static_cast<uint32_t>(nextToHand_);
      if (!WriteAll(worker.TaskFd, &index, sizeof index)) {
        RetireWorker(w);  // it ended before it was given anything: the file stays to hand out
        continue;
      }
      worker.Busy = nextToHand_++;
      ++w;
    }
  }

  // Waits until at least one busy worker has something to say and reads its report.
  void CollectReports() {
    std::vector<pollfd> waitFor;
    std::vector<size_t> owners;
    for (size_t w = 0; w < workers_.size(); ++w) {
      if (!workers_[w].Busy) continue;
      waitFor.push_back(pollfd{workers_[w].ReportFd, POLLIN, 0});
      owners.push_back(w);
    }
    if (poll(waitFor.data(), waitFor.size(), -1) < 0) return;  // EINTR: the caller asks again
    // From the back, so retiring a worker leaves the indices still to look at valid.
    for (size_t k = waitFor.size(); k-- > 0;)
      if (waitFor[k].revents != 0) ReadReport(owners[k]);
  }

  void ReadReport(size_t w) {
    Worker& worker = workers_[w];
    const size_t index = *worker.Busy;
    TBatchWorkerReport header;
    FileReport report;
    bool complete = ReadAll(worker.ReportFd, &header, sizeof header) && header.Index == index;
    if (complete) {
      report.Out.resize(header.OutBytes);
      report.Err.resize(header.ErrBytes);
      complete = ReadAll(worker.ReportFd, report.Out.data(), report.Out.size()) &&
                 ReadAll(worker.ReportFd, report.Err.data(), report.Err.size());
    }
    if (!complete) {
      reports_[index] = WorkerLostReport(index, RetireWorker(w));
      if (replacements_ < files_.size()) {
        ++replacements_;
        StartWorker();
      }
      return;
    }
    report.Succeeded = header.Succeeded != 0;
    report.QuitRequested = header.QuitRequested != 0;
    reports_[index] = std::move(report);
    worker.Busy.reset();
  }

  FileReport WorkerLostReport(size_t index, int status) const {
    std::string why = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                          : "exit status " + std::to_string(WEXITSTATUS(status));
    FileReport report;
    report.Err = "ZarvXConv: \"" + files_[index] +
                 "\" could not be converted: its converter process ended (" + why + ").\n";
    return report;
  }

  // Closes the worker's pipes, waits for it and forgets it; returns its wait status.
  int RetireWorker(size_t w) {
    Worker worker = workers_[w];
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(w));
    close(worker.TaskFd);
    close(worker.ReportFd);
    int status = 0;
    while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  void PrintReadyReports() {
    while (nextToPrint_ < files_.size() && reports_[nextToPrint_] && !quit_) {
      const FileReport& report = *reports_[nextToPrint_];
      std::fwrite(report.Err.data(), 1, report.Err.size(), err_);
      std::fflush(err_);
      std::fwrite(report.Out.data(), 1, report.Out.size(), out_);
      std::fflush(out_);
      allSucceeded_ = allSucceeded_ && report.Succeeded;
      quit_ = quit_ || report.QuitRequested;
      reports_[nextToPrint_].reset();
      ++nextToPrint_;
    }
  }

  // Only when nothing is in progress: every file before this one has been printed.
  void ConvertNextHere() {
    const bool succeeded = convert_(nextToPrint_, out_, err_);
    std::fflush(out_);
    allSucceeded_ = allSucceeded_ && succeeded;
    quit_ = QuitRequested();
    nextToHand_ = std::max(nextToHand_, ++nextToPrint_);
  }

  // Workers finish the file they have (a file is never left half written), then end.
  void StopWorkers() {
    while (!workers_.empty()) RetireWorker(workers_.size() - 1);
  }

  const std::vector<std::string>& files_;
  const ConvertFileForBatch& convert_;
  std::FILE* out_;
  std::FILE* err_;
  std::optional<WorkerStart> workerStart_;
  std::vector<Worker> workers_;
  std::vector<std::optional<FileReport>> reports_;
  size_t nextToHand_ = 0;
  size_t nextToPrint_ = 0;
  size_t replacements_ = 0;
  bool allSucceeded_ = true;
  bool quit_ = false;
};

}  // namespace

bool StartedAsBatchWorker() {
  static const bool worker = [] {
    const char* parent = std::getenv(BatchWorkerVariable);
    return parent != nullptr && *parent != '\0' && std::to_string(getppid()) == parent;
  }();
  return worker;
}

int RunBatchJobs(const std::vector<std::string>& files, int jobs, const ConvertFileForBatch& convert,
                 std::FILE* out, std::FILE* err) {
  if (StartedAsBatchWorker()) RunWorker(STDIN_FILENO, BatchWorkerReportFd, files.size(), convert);
  // What is printed so far comes before any file's report.
  std::fflush(nullptr);
  // A worker that ended must not end this process through a write to its pipe.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  JobRunner runner(files, convert, out, err);
  const int status = runner.Run(std::min(static_cast<size_t>(std::max(jobs, 1)), files.size()));
  sigaction(SIGPIPE, &previous, nullptr);
  return status;
}

}  // namespace zarv::tools::xconv
