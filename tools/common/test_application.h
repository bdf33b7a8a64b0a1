// The one QApplication of a program's test executable.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDir>
#include <QSettings>

namespace zarv::tools {

// Settings go to a folder of this test run, never to the user's own; the folder goes when the
// run ends.
inline void UseTemporarySettings() {
  static const QString folder = QDir::tempPath() + "/zarv_settings_" + QString::number(::getpid());
  static const struct RemovedAtExit {
    ~RemovedAtExit() {
      std::error_code ignored;
      std::filesystem::remove_all(folder.toStdString(), ignored);
    }
  } removedAtExit;
  qputenv("XDG_CONFIG_HOME", folder.toUtf8());
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, folder);
}

// Made on first use, offscreen unless a platform was chosen, with temporary settings.
// Never destroyed: tearing Qt down after main returns crashes some platforms.
inline QApplication& TestApplication(const char* programName = "zarv_tests") {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  UseTemporarySettings();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(programName), nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace zarv::tools
