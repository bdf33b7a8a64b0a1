/*
 * Tests the converter's parallel batch mode. The built program is run over a mixed set of good,
 * bad, missing and clashing files with one, two and four jobs, and every output, report and
 * written file must match the one-at-a-time run. Further tests cover the rule for which inputs may
 * write the same outputs, parsing of --jobs, and how many jobs a run uses. A probe program shows
 * that a dying worker fails only its own file and that workers are the program re-executed.
 * Finally the converter is spawned by hand in worker mode with pipes, to exercise its task and
 * report protocol and the case of a worker variable naming another process.
 */
#include "tools/xconv/batch_jobs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/foundation/log.h"
#include "tools/common/namespaces.h"
#include "tools/common/test_program_run.h"
#include "tools/xconv/tests/xconv_test_support.h"
#include "tools/xconv/xconv_batch.h"
#include "tools/xconv/xconv_switches.h"

namespace zarv::tools::xconv {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Text .x content for one frame holding a single-triangle mesh named after the frame.
std::string Triangle(const std::string& name) {
  return "Frame " + name +
         " {\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;0.0;1.0;;\n 1;\n 3;0,1,2;;\n}\n}\n";
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  // Keyed by file name, so comparing two maps compares the set of names and each file's bytes
  // together.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    contents[entry.path().filename().string()] = FileBytes(entry.path().string());
  return contents;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement containing `from` is not replaced
  // again: "aa" with "a" to "ab" gives "abab".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A set of files with good and bad ones among them, some of them writing the same outputs.
struct BatchRun {
  ProgramRunResult Result;
  std::map<std::string, std::string> Files;
};

// Six copies of sign.x, an empty file, a missing one, one cut off inside frame b, a pair of meshes
// named b and B, a second sign2.x, a Sign0.x that clashes with sign0.x when case is ignored, a
// binary file and sign0.x again. The test below expects sign2_Sign.z3d, so --separate-files,
// though given late, also reaches the sign copies.
BatchRun ConvertTheSet(const std::string& jobs) {
  XConvTempFolder folder;
  QStringList args{"--no-window", "--jobs", QString::fromStdString(jobs), "--show-details"};
  const auto add = [&](const std::string& name) { args << QString::fromStdString(folder.Path(name)); };
  for (int i = 0; i < 6; ++i) {
    const std::string name = "sign" + std::to_string(i) + ".x";
    folder.Copy("sign.x", name);
    add(name);
  }
  folder.Copy("empty.x");
  EXPECT_TRUE(WriteFileBytes(folder.Path("cut.x"),
                             "xof 0302txt 0032\n" + Triangle("a") + "Frame b {\nMesh {\n 3;\n 0.0;"));
  EXPECT_TRUE(WriteFileBytes(folder.Path("pair.x"), "xof 0302txt 0032\n" + Triangle("b") + Triangle("B")));
  EXPECT_TRUE(WriteFileBytes(folder.Path("Sign0.x"), "xof 0302txt 0032\n" + Triangle("other")));
  // The explicit length keeps the bytes after the embedded zero, where the const char* constructor
  // would stop.
  EXPECT_TRUE(WriteFileBytes(folder.Path("binary.x"), std::string("xof 0302bin 0032\0\1\2", 20)));
  add("empty.x");
  add("missing.x");
  add("cut.x");
  args << "--separate-files";
  add("pair.x");
  add("sign2.x");  // again: its outputs are written twice, the last time with every switch
  add("Sign0.x");  // meets sign0.x's outputs where letter case is ignored
  add("binary.x");
  add("sign0.x");
  BatchRun run;
  run.Result = RunBuiltProgram("ZarvXConv", args);
  // Every run uses its own temporary folder; replacing its path with FOLDER/ lets runs be compared
  // text for text.
  run.Result.Out = ReplaceAll(run.Result.Out, folder.Path(""), "FOLDER/");
  run.Result.Err = ReplaceAll(run.Result.Err, folder.Path(""), "FOLDER/");
  run.Files = FolderContents(folder.Path(""));
  return run;
}

TEST(XConvBatchJobs, SeveralAtATimeGiveTheFilesAndReportOfOneByOne) {
  // The one-job run is the reference: it must fail overall, hold the expected export, clash and
  // load messages, and write the separately named mesh.
  const BatchRun oneByOne = ConvertTheSet("1");
  EXPECT_EQ(oneByOne.Result.ExitCode, 1);
  EXPECT_NE(oneByOne.Result.Err.find("Export failed!!"), std::string::npos) << oneByOne.Result.Err;
  EXPECT_NE(oneByOne.Result.Err.find("The mesh \"B\" was not written"), std::string::npos);
  EXPECT_NE(oneByOne.Result.Out.find("Datei FOLDER/missing.x konnte nicht geladen werden!"),
            std::string::npos);
  EXPECT_EQ(oneByOne.Files.count("sign2_Sign.z3d"), 1u);
  for (const char* jobs : {"4", "2"}) {
    SCOPED_TRACE(jobs);
    const BatchRun together = ConvertTheSet(jobs);
    EXPECT_EQ(together.Result.ExitCode, oneByOne.Result.ExitCode);
    // Report text must come out in the same order as one at a time, even where outputs overlap and
    // the later write must win.
    EXPECT_EQ(together.Result.Out, oneByOne.Result.Out);
    EXPECT_EQ(together.Result.Err, oneByOne.Result.Err);
    EXPECT_EQ(together.Files, oneByOne.Files);
  }
}

// Five good files over three jobs: exit 0, nothing printed, and each file's .z3d written beside
// it.
TEST(XConvBatchJobs, AllGoodFilesGiveExitStatus0) {
  XConvTempFolder folder;
  QStringList args{"--no-window", "--jobs=3"};
  for (int i = 0; i < 5; ++i)
    args << QString::fromStdString(folder.Copy("sign.x", "s" + std::to_string(i) + ".x"));
  const ProgramRunResult run = RunBuiltProgram("ZarvXConv", args);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "");
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(std::filesystem::exists(folder.Path("s" + std::to_string(i) + ".z3d")));
}

TEST(XConvBatchJobs, FilesWhoseOutputsMayMeet) {
  struct Case {
    const char* Earlier;
    const char* Later;
    bool Meet;
  };
  // Outputs may meet for the same file under any case or path spelling, and where one name is the
  // other's stem plus an underscore, as separate files name a mesh; object1 and object10, and sign
  // and si, do not meet.
  const Case cases[] = {
      {"a/sign.x", "a/sign.x", true},        {"a/sign.x", "a/SIGN.X", true},
      {"a/sign.x", "a/sign_post.x", true},   {"a/sign_post.x", "a/sign.x", true},
      {"a/sign.x", "a/sign_post.z3d", true}, {"a/sign.x", "b/sign.x", false},
      {"a/sign.x", "a/post.x", false},       {"a/sign.x", "a/./sign.x", true},
      {"sign.x", "./sign.x", true},          {"a/b/../sign.x", "a/sign.x", true},
      {"a/sign.x", "a/si.x", false},         {"a/object1.x", "a/object10.x", false},
      {"a/sign.x", "a/SIGN_Post.X", true},   {"a/sign_.x", "a/sign.x", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutputsMayMeet(c.Earlier, c.Later), c.Meet) << c.Earlier << " " << c.Later;
}

TEST(XConvBatchJobs, TheJobsSwitch) {
  struct Case {
    std::vector<std::string> Args;
    bool Valid;
    int Jobs;
  };
  // No --jobs leaves 0; missing, zero, non-numeric, negative, trailing characters and 100000 are
  // refused with an error naming the switch, and after "--" the word is a file name.
  const Case cases[] = {
      {{"a.x"}, true, 0},          {{"--jobs", "3", "a.x"}, true, 3}, {{"--jobs=1"}, true, 1},
      {{"--jobs"}, false, 0},      {{"--jobs", "0"}, false, 0},       {{"--jobs", "x"}, false, 0},
      {{"--jobs=-2"}, false, 0},   {{"--jobs", "3x"}, false, 0},      {{"--jobs", "100000"}, false, 0},
      {{"--", "--jobs"}, true, 0},
  };
  for (const Case& c : cases) {
    TXConvSwitches switches;
    std::string error;
    EXPECT_EQ(ParseXConvSwitches(c.Args, switches, error), c.Valid) << c.Args.back();
    if (c.Valid) {
      EXPECT_EQ(switches.Jobs, c.Jobs) << c.Args.back();
    } else {
      EXPECT_NE(error.find("--jobs"), std::string::npos) << error;
    }
  }
  // Whatever the machine, at least one processor is reported.
  EXPECT_GE(AvailableProcessors(), 1);
}

TEST(XConvBatchJobs, AsManyAtATimeAsAskedButNeverMoreThanFilesOrWithALog) {
  TXConvSwitches switches;
  switches.Files = {"a.x", "b.x", "c.x"};
  switches.Jobs = 2;
  // Asked jobs are capped by the number of files: 8 asked for 3 files gives 3; 0 means the
  // available processors, capped the same way.
  EXPECT_EQ(BatchJobCount(switches), 2);
  switches.Jobs = 8;
  EXPECT_EQ(BatchJobCount(switches), 3);
  switches.Jobs = 0;
  EXPECT_EQ(BatchJobCount(switches), std::min(3, AvailableProcessors()));
  TLogSink sink;
  ScopedLogSink installed(sink);
  sink.LogEnabled = true;  // the log is written line by line, in the files' order
  // With a log sink enabled the run drops to one job, whatever was asked.
  EXPECT_EQ(BatchJobCount(switches), 1);
}

// A worker that dies with its file leaves a report for that file, and the others go on.
TEST(XConvBatchJobs, AWorkerThatDiesIsThatFilesFailure) {
  // The probe's worker for "two" dies with signal 6: that file gets a report on stderr in its
  // place and the run exits 1, while the other files still report in order.
  const ProgramRunResult run = RunBuiltProgram("zarv_xconv_batch_probe", {"one", "two", "three", "four"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "log 0\nlog 2\nlog 3\n");
  EXPECT_EQ(run.Err,
            "problem 0\nZarvXConv: \"two\" could not be converted: its converter process ended (signal 6).\n"
            "problem 2\nproblem 3\n");
}

// The workers are the program itself, started again in its worker mode.
TEST(XConvBatchJobs, WorkersAreTheProgramStartedAgain) {
  const ProgramRunResult run = RunBuiltProgram("zarv_xconv_batch_probe", {"whoami", "whoami", "whoami"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::string program =
      std::filesystem::canonical(std::string(ZARV_BIN_DIR) + "/zarv_xconv_batch_probe").string();
  // Each worker reports the canonical path of the probe and the worker flag, showing it is the
  // same program re-executed.
  const std::string line = "exe=" + program + " worker=1\n";
  EXPECT_EQ(run.Out, line + line + line);
  EXPECT_EQ(run.Err, "");
}

// Starts the converter with the worker variable set to `parent`, its tasks read from
// `taskFd` and its reports written to `reportFd`.
pid_t StartConverter(const std::string& parent, const std::string& file, int taskFd, int reportFd) {
  // The child gets only PATH and the worker variable; the task pipe becomes its stdin and the
  // report pipe the descriptor BatchWorkerReportFd. Spawn failure returns -1.
  std::vector<std::string> args = {std::string(ZARV_BIN_DIR) + "/ZarvXConv", "--no-window", file};
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                          std::string(BatchWorkerVariable) + "=" + parent};
  // The pointers point into the strings of args and environment, which live until this function
  // returns, after the spawn.
  const auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
  };
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, taskFd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, reportFd, BatchWorkerReportFd);
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}

struct WorkerPipes {
  int Tasks[2] = {-1, -1};
  int Reports[2] = {-1, -1};
  WorkerPipes() {
    // Close-on-exec keeps every pipe end out of the child except the two that posix_spawn
    // duplicates, because dup2's new descriptor does not keep the flag.
    EXPECT_EQ(pipe2(Tasks, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(Reports, O_CLOEXEC), 0);
  }
  ~WorkerPipes() {
    for (int fd : {Tasks[0], Tasks[1], Reports[0], Reports[1]})
      if (fd >= 0) close(fd);
  }
  // The parent closes the child's ends so that a read sees end of file once the child has gone.
  void CloseChildEnds() {
    close(Tasks[0]);
    close(Reports[1]);
    Tasks[0] = Reports[1] = -1;
  }
};

int WaitFor(pid_t child) {
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

// A worker converts the file it is handed, answers with its report and ends when it is
// handed one it does not have.
TEST(XConvBatchJobs, AWorkerStartedInTheWorkerModeAnswers) {
  XConvTempFolder folder;
  const std::string file = folder.Copy("sign.x");
  WorkerPipes pipes;
  // The worker variable names this test's process, so the child takes it as its parent and enters
  // worker mode.
  const pid_t worker = StartConverter(std::to_string(getpid()), file, pipes.Tasks[0], pipes.Reports[1]);
  ASSERT_GT(worker, 0);
  pipes.CloseChildEnds();
  // A task is a 4-byte file index; the answer is one fixed-size report struct, read whole.
  const uint32_t first = 0;
  ASSERT_EQ(write(pipes.Tasks[1], &first, sizeof first), static_cast<ssize_t>(sizeof first));
  TBatchWorkerReport report;
  ASSERT_EQ(read(pipes.Reports[0], &report, sizeof report), static_cast<ssize_t>(sizeof report));
  EXPECT_EQ(report.Index, 0u);
  EXPECT_EQ(report.Succeeded, 1);
  EXPECT_EQ(report.QuitRequested, 0);
  EXPECT_EQ(report.OutBytes, 0u);  // a file that converts prints nothing
  EXPECT_EQ(report.ErrBytes, 0u);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("sign.z3d")));
  std::error_code ec;
  // The running worker's executable, read through /proc, must be the converter itself.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(worker) + "/exe", ec),
            std::filesystem::canonical(std::string(ZARV_BIN_DIR) + "/ZarvXConv"));
  // Index 7 names no file the worker holds: it must end with a nonzero status, closing its report
  // end, so the read gets end of file.
  const uint32_t unknown = 7;
  ASSERT_EQ(write(pipes.Tasks[1], &unknown, sizeof unknown), static_cast<ssize_t>(sizeof unknown));
  char more = 0;
  EXPECT_EQ(read(pipes.Reports[0], &more, 1), 0);
  const int status = WaitFor(worker);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
}

// The worker variable naming another process than the parent starts no worker: the
// program converts its files as usual and leaves its input alone.
TEST(XConvBatchJobs, TheWorkerVariableOfAnotherProcessIsIgnored) {
  XConvTempFolder folder;
  const std::string file = folder.Copy("sign.x");
  WorkerPipes pipes;
  // The variable names process 1, not this test, so the program runs normally.
  const pid_t program = StartConverter("1", file, pipes.Tasks[0], pipes.Reports[1]);
  ASSERT_GT(program, 0);
  pipes.CloseChildEnds();
  const int status = WaitFor(program);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("sign.z3d")));
  char anything = 0;
  // End of file with no bytes: nothing was written to the report descriptor.
  EXPECT_EQ(read(pipes.Reports[0], &anything, 1), 0);
}

}  // namespace
}  // namespace zarv::tools::xconv
