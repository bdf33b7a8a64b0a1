// Runs one of the built programs from a test, with no display at all, so batch runs are
// shown to need none.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>
#include <vector>

namespace zarv::tools {

struct ProgramRunResult {
  int ExitCode = -1;  // -1 when the program crashed or did not finish
  std::string Out;
  std::string Err;
};

inline ProgramRunResult RunBuiltProgram(const std::string& program, const QStringList& args,
                                        const QString& standardOutputFile = QString()) {
  QProcess process;
  if (!standardOutputFile.isEmpty()) process.setStandardOutputFile(standardOutputFile);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  process.setProcessEnvironment(environment);
  process.start(QString(ZARV_BIN_DIR) + "/" + QString::fromStdString(program), args);
  EXPECT_TRUE(process.waitForFinished(60000));
  ProgramRunResult result;
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

}  // namespace zarv::tools

namespace zarv::tools {

// --help and -h print the usage (naming the common options and `mentions`) and exit 0
// with no display; unknown options and a log file that cannot be created are errors.
inline void ExpectUsageHandling(const std::string& program, const std::vector<std::string>& mentions) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const ProgramRunResult run = RunBuiltProgram(program, {help});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    for (const char* common : {"--no-window", "--log FILE", "--help"})
      EXPECT_NE(run.Out.find(common), std::string::npos) << run.Out;
    for (const std::string& mention : mentions)
      EXPECT_NE(run.Out.find(mention), std::string::npos) << mention;
  }
  for (const QStringList& args : {QStringList{"--frobnicate"}, QStringList{"--no-window", "-x"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const ProgramRunResult run = RunBuiltProgram(program, args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("unknown"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Try '" + program + " --help'"), std::string::npos) << run.Err;
  }
  const ProgramRunResult run = RunBuiltProgram(program, {"--log", "/nonexistent-folder/zarv.log"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("the log file \"/nonexistent-folder/zarv.log\" cannot be created"),
            std::string::npos)
      << run.Err;
  // A help text that cannot be written is no success.
  const ProgramRunResult full = RunBuiltProgram(program, {"--help"}, "/dev/full");
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_NE(full.Err.find("the help text could not be written: No space left on device"), std::string::npos)
      << full.Err;
}

// A window asked for without any display is refused with one line and exit status 1, not
// the toolkit's abort.
inline void ExpectNoDisplayRefusal(const std::string& program, const QStringList& args = {}) {
  SCOPED_TRACE(args.join(' ').toStdString());
  const ProgramRunResult run = RunBuiltProgram(program, args);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, program + ": no display: set DISPLAY, or use --no-window for batch work\n");
  EXPECT_EQ(run.Out, "");
}

}  // namespace zarv::tools
