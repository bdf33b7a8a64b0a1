#include "tools/common/window_support.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <exception>
#include <filesystem>

#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"

namespace zarv::tools {

std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.push_back(FromOsPath(url.toLocalFile().toStdString()));
  }
  return files;
}

void AcceptFileDrags(QDragEnterEvent* event) {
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
  const std::string folder = FromOsPath(settings.value(key_).toString().toStdString());
  return !folder.empty() && DirectoryExists(folder) ? folder : std::string();
}

void TLastFolder::RememberFileFolder(const std::string& filePath) {
  const std::string folder = ExtractFileDir(filePath);
  if (folder.empty()) return;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(ToOsPath(folder), ec);
  QSettings settings("Zarv", program_);
  settings.setValue(key_,
                    QString::fromStdString(ec ? ToOsPath(folder) : absolute.lexically_normal().string()));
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
