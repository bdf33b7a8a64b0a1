// What every program window does the same way: files dropped on it, the folder its file
// dialogs start in (remembered between runs), and commands that must never let an
// exception out of Qt's event handling.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/namespaces.h"

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

namespace zarv::tools {

// The local files of a drop, as content paths (the system's names kept unchanged).
std::vector<std::string> DroppedFiles(const QMimeData* data);
// Accepts a drag that brings local files; ignores anything else.
void AcceptFileDrags(QDragEnterEvent* event);
// The dropped files, the drop accepted when there are any.
std::vector<std::string> TakeDroppedFiles(QDropEvent* event);

// The folder of the file picked last with a program's dialogs, kept in the program's
// settings ("Zarv", program) under `key` so the next run starts there too. A program whose
// dialogs pick different kinds of files keeps one key per kind.
class TLastFolder {
 public:
  explicit TLastFolder(QString program, QString key = "LastFolder");
  // A content path, or "" when nothing was picked yet (or the folder is gone).
  std::string Folder() const;
  // Remembers the folder of `filePath` (a path the user gave), as an absolute path.
  void RememberFileFolder(const std::string& filePath);

 private:
  QString program_;
  QString key_;
};

// Runs a command started from the window; an exception becomes an error box instead of
// leaving the event handler (which would end the program).
void RunGuarded(const std::string& caption, const std::function<void()>& command);

}  // namespace zarv::tools
