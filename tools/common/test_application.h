// The one QApplication of a program's test executable.
#pragma once

#include <QApplication>

namespace zarv::tools {

// Made on first use, offscreen unless a platform was chosen. Never destroyed: tearing Qt
// down after main returns crashes some platforms.
inline QApplication& TestApplication(const char* programName = "zarv_tests") {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(programName), nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace zarv::tools
