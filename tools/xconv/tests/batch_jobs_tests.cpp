#include "tools/xconv/batch_jobs.h"

#include <gtest/gtest.h>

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
namespace {

std::string Triangle(const std::string& name) {
  return "Frame " + name +
         " {\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;0.0;1.0;;\n 1;\n 3;0,1,2;;\n}\n}\n";
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    contents[entry.path().filename().string()] = FileBytes(entry.path().string());
  return contents;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A set of files with good and bad ones among them, some of them writing the same outputs.
struct BatchRun {
  ProgramRunResult Result;
  std::map<std::string, std::string> Files;
};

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
  run.Result.Out = ReplaceAll(run.Result.Out, folder.Path(""), "FOLDER/");
  run.Result.Err = ReplaceAll(run.Result.Err, folder.Path(""), "FOLDER/");
  run.Files = FolderContents(folder.Path(""));
  return run;
}

TEST(XConvBatchJobs, SeveralAtATimeGiveTheFilesAndReportOfOneByOne) {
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
    EXPECT_EQ(together.Result.Out, oneByOne.Result.Out);
    EXPECT_EQ(together.Result.Err, oneByOne.Result.Err);
    EXPECT_EQ(together.Files, oneByOne.Files);
  }
}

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
  EXPECT_GE(AvailableProcessors(), 1);
}

TEST(XConvBatchJobs, AsManyAtATimeAsAskedButNeverMoreThanFilesOrWithALog) {
  TXConvSwitches switches;
  switches.Files = {"a.x", "b.x", "c.x"};
  switches.Jobs = 2;
  EXPECT_EQ(BatchJobCount(switches), 2);
  switches.Jobs = 8;
  EXPECT_EQ(BatchJobCount(switches), 3);
  switches.Jobs = 0;
  EXPECT_EQ(BatchJobCount(switches), std::min(3, AvailableProcessors()));
  LogEnabled = true;  // the log is written line by line, in the files' order
  EXPECT_EQ(BatchJobCount(switches), 1);
  LogEnabled = false;
}

// A worker that dies with its file leaves a report for that file, and the others go on.
TEST(XConvBatchJobs, AWorkerThatDiesIsThatFilesFailure) {
  const std::vector<std::string> files = {"one", "two", "three", "four"};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  const int status = RunBatchJobs(
      files, 2,
      [&](size_t index, std::FILE* fileOut, std::FILE* fileErr) {
        if (index == 1) std::abort();
        std::fprintf(fileErr, "problem %zu\n", index);
        std::fprintf(fileOut, "log %zu\n", index);
        return true;
      },
      out, err);
  EXPECT_EQ(status, 1);
  const auto contents = [](std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
  };
  EXPECT_EQ(contents(out), "log 0\nlog 2\nlog 3\n");
  EXPECT_EQ(contents(err),
            "problem 0\nZarvXConv: \"two\" could not be converted: its converter process ended (signal 6).\n"
            "problem 2\nproblem 3\n");
}

}  // namespace
}  // namespace zarv::tools::xconv
