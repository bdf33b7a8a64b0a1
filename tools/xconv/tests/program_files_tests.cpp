// The program files hold no window toolkit: their windows are in a library beside them
// (or in lib/zarv of an installed tree) that is opened only to show a window.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "tools/common/namespaces.h"
#include "tools/common/test_program_run.h"
#include "tools/xconv/tests/xconv_test_support.h"

namespace zarv::tools::xconv {
namespace {

std::string BinFile(const std::string& name) {
  return std::string(ZARV_BIN_DIR) + "/" + name;
}

TEST(ProgramFiles, NeedNoWindowToolkitButTheirWindowLibrariesDo) {
  for (const std::string program : {"ZarvXConv", "Strelvo", "Lakivo", "ZarvObjEdit"}) {
    SCOPED_TRACE(program);
    if (!std::filesystem::exists(BinFile(program))) {
      EXPECT_NE(program, "ZarvXConv");  // built before these tests; the others when built
      continue;
    }
    EXPECT_EQ(FileBytes(BinFile(program)).find("libQt6"), std::string::npos);
    EXPECT_NE(FileBytes(BinFile(program + "_window.so")).find("libQt6Widgets"), std::string::npos);
  }
}

ProgramRunResult RunCopy(const std::string& program, const QStringList& args) {
  QProcess process;
  process.start(QString::fromStdString(program), args);
  EXPECT_TRUE(process.waitForFinished(60000));
  ProgramRunResult result;
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

TEST(ProgramFiles, AnInstalledProgramFindsItsWindowLibraryAndSaysWhenItIsMissing) {
  XConvTempFolder tree;
  std::filesystem::create_directories(tree.Path("bin"));
  std::filesystem::create_directories(tree.Path("lib/zarv"));
  const std::string program = tree.Path("bin/ZarvXConv");
  std::filesystem::copy_file(BinFile("ZarvXConv"), program);
  std::filesystem::copy_file(BinFile("ZarvXConv_window.so"), tree.Path("lib/zarv/ZarvXConv_window.so"));
  const std::string sign = tree.Copy("sign.x");

  // The window converts the files of the command line and closes.
  ProgramRunResult run = RunCopy(program, {"-platform", "offscreen", QString::fromStdString(sign)});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(std::filesystem::exists(tree.Path("sign.z3d")));

  std::filesystem::remove(tree.Path("lib/zarv/ZarvXConv_window.so"));
  run = RunCopy(program, {"-platform", "offscreen", QString::fromStdString(sign)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("ZarvXConv_window.so cannot be opened"), std::string::npos) << run.Err;
  // Batch runs and the help need no window library.
  std::filesystem::remove(tree.Path("sign.z3d"));
  EXPECT_EQ(RunCopy(program, {"--no-window", QString::fromStdString(sign)}).ExitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(tree.Path("sign.z3d")));
  EXPECT_EQ(RunCopy(program, {"--help"}).ExitCode, 0);
}

}  // namespace
}  // namespace zarv::tools::xconv
