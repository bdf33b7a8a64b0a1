// For window tests that need a real display: they run in a child process of the test
// executable on the xcb platform (the test application itself starts offscreen).
#pragma once

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <functional>
#include <string>

#include "tools/common/test_application.h"

namespace zarv::tools {

// True when the test `suite.testName` already runs on xcb and should go on here; otherwise
// runs it in a child on xcb, checks that it passed and returns false.
inline bool RunOnDisplayHereOrInChild(const char* programName, const char* suite, const char* testName) {
  QApplication& app = TestApplication(programName);
  if (QGuiApplication::platformName() == "xcb") return true;
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(app.applicationFilePath(), {QString("--gtest_filter=%1.%2").arg(suite, testName)});
  EXPECT_TRUE(child.waitForFinished(120000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  return false;
}

// Lets Qt run until the condition holds, at most 20 s.
inline bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 20000) QTest::qWait(10);
  return condition();
}

}  // namespace zarv::tools
