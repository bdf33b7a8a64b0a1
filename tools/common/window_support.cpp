/*
 * Helpers shared by the tool windows. Drops are filtered to local files and turned into content
 * paths, and the drag is accepted only when that list is not empty. TLastFolder stores a folder in
 * QSettings as the system's own name and reads it back as a content path; a folder that no longer
 * exists reads as empty. RunGuarded turns any exception a command throws into an error box.
 */
#include "tools/common/window_support.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <exception>

#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "platform/ui/prompt.h"

namespace zarv::tools {

using namespace zarv::platform;

std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  // Null data or data without URLs gives an empty list; non-local URLs are skipped below.
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.push_back(ContentPathOf(SystemPath(url.toLocalFile().toStdString())));
  }
  return files;
}

void AcceptFileDrags(QDragEnterEvent* event) {
  // The drag is judged by the same list the drop will yield, so a drag is accepted exactly when
  // dropping it would bring files.
  if (!DroppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

std::vector<std::string> TakeDroppedFiles(QDropEvent* event) {
  std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (files.empty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
  return files;
}

TLastFolder::TLastFolder(QString program, QString key) : program_(std::move(program)), key_(std::move(key)) {}

std::string TLastFolder::Folder() const {
  const QSettings settings("Zarv", program_);
  const std::string folder = ContentPathOf(SystemPath(settings.value(key_).toString().toStdString()));
  // A stored folder that has since been deleted reads as "", and so does one never stored.
  return !folder.empty() && DirectoryExists(folder) ? folder : std::string();
}

void TLastFolder::RememberFileFolder(const std::string& filePath) {
  // Absolute, so a file named bare on the command line is remembered too and the folder
  // is the same one whatever folder the next run starts in.
  const std::string folder = ExtractFileDir(AbsoluteUserPath(filePath));
  // A path with no folder part leaves the stored folder unchanged.
  if (folder.empty()) return;
  QSettings settings("Zarv", program_);
  // Stored as the system's name, the form Folder reads back through SystemPath.
  settings.setValue(key_, QString::fromStdString(SystemPathOf(folder).Name()));
}

void RunGuarded(const std::string& caption, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ShowMessageBox(PromptIcon::Error, caption, std::string("The command failed: ") + error.what());
  } catch (...) {
    ShowMessageBox(PromptIcon::Error, caption, "The command failed.");
  }
}

}  // namespace zarv::tools
