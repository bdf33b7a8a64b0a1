// Runs one of the built programs from a test, with no display at all, so batch runs are
// shown to need none.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace zarv::tools {

struct ProgramRunResult {
  int ExitCode = -1;  // -1 when the program crashed or did not finish
  std::string Out;
  std::string Err;
};

inline ProgramRunResult RunBuiltProgram(const std::string& program, const QStringList& args) {
  QProcess process;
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
