/*
 * Adapts the prompt interface to Qt: ShowMessage opens a QMessageBox, OpenFile and SaveFile share
 * one QFileDialog routine, and RequestQuit queues a quit of the event loop. Text going into Qt is
 * decoded from Windows-1252 by FromWin1252, and a chosen file comes back through ContentPathOf. A
 * designer filter such as "Desc|*.a;*.b" is cut on '|' by SplitAt and walked in description and
 * pattern pairs. QtPatterns rewrites each pattern list, and WithoutOwnPatterns stops a
 * description's own "(...)" from being doubled. Buttons and icons map one to one onto Qt's, and
 * ToPromptAnswer maps the pressed button back.
 */
#include "tools/common/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/namespaces.h"

namespace zarv::tools {

using namespace zarv::platform;

namespace {

// Always returns at least one part. An empty text gives one empty part, "a||b" gives "a", "" and
// "b", and a trailing separator gives a trailing empty part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// "*.a;*.b" -> "*.a *.b"
QString QtPatterns(std::string_view patterns) {
  // Pieces that are empty after trimming are dropped, so " *.a ; ;*.b" gives "*.a *.b". If nothing
  // is left, the result is "*", which matches every file.
  QStringList list;
  for (std::string_view pattern : SplitAt(patterns, ';')) {
    QString trimmed = FromWin1252(pattern).trimmed();
    if (!trimmed.isEmpty()) list << trimmed;
  }
  return list.isEmpty() ? QStringLiteral("*") : list.join(' ');
}

// Drops a trailing "(...)" that names the same patterns as the filter entry.
QString WithoutOwnPatterns(const QString& description, const QString& patterns) {
  QString text = description.trimmed();
  if (!text.endsWith(')')) return text;
  int open = text.lastIndexOf('(');
  if (open < 0) return text;
  // inner is the text between the last '(' and the final ')'. For "Images (*.png;*.jpg)" it is
  // "*.png;*.jpg", and after the replace it is "*.png *.jpg".
  QString inner = text.mid(open + 1, text.size() - open - 2);
  inner.replace(';', ' ');
  // simplified() collapses whitespace on both sides, so spacing alone does not stop a match. A
  // parenthesis that names other patterns stays part of the description.
  if (inner.simplified() != patterns.simplified()) return text;
  return text.left(open).trimmed();
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  // The active window parents the dialog. When there is none the parent is null and the dialog is
  // a top-level window.
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(mode);
  // An open dialog accepts only an existing file. A save dialog accepts any name, new ones
  // included.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!request.Title.empty()) dialog.setWindowTitle(FromWin1252(request.Title));
  QString filter = ToQtFilter(request.Filter);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  QString suffix = ToDefaultSuffix(request.DefaultExt);
  if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  // InitialDir is a content path, and it is resolved to the system path before Qt sees it.
  if (!request.InitialDir.empty())
    dialog.setDirectory(QString::fromStdString(ResolveContentPath(request.InitialDir)));
  if (!request.FileName.empty()) dialog.selectFile(FromWin1252(request.FileName));
  // A cancelled dialog, or an accepted one with no selection, gives nullopt. Only the first
  // selected file is used.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The system's own name, with its own separators, so messages show it as the user knows it.
  return ContentPathOf(SystemPath(dialog.selectedFiles().first().toStdString()));
}

}  // namespace

QString FromWin1252(std::string_view text) {
  return QString::fromStdString(Win1252ToUtf8(text));
}

std::string ToWin1252(const QString& text) {
  return Utf8ToWin1252(text.toStdString());
}

QString ToQtFilter(std::string_view designerFilter) {
  if (designerFilter.empty()) return QString();
  std::vector<std::string_view> parts = SplitAt(designerFilter, '|');
  QStringList entries;
  // Parts come as description and pattern pairs, so i steps by two. An odd count leaves a last
  // description without patterns, and QtPatterns turns it into "*". For example,
  // "Text|*.txt|All|*.*" gives "Text (*.txt);;All (*.*)".
  for (size_t i = 0; i < parts.size(); i += 2) {
    QString patterns = QtPatterns(i + 1 < parts.size() ? parts[i + 1] : std::string_view());
    QString description = WithoutOwnPatterns(FromWin1252(parts[i]), patterns);
    // An empty description leaves the patterns alone, so "|*.a" becomes "*.a".
    entries << (description.isEmpty() ? patterns : description + " (" + patterns + ")");
  }
  return entries.join(";;");
}

QString ToDefaultSuffix(std::string_view defaultExt) {
  QString suffix = FromWin1252(defaultExt).trimmed();
  // At most one leading '*' and then one leading '.' are removed, so "*.txt" becomes "txt".
  if (suffix.startsWith('*')) suffix.remove(0, 1);
  if (suffix.startsWith('.')) suffix.remove(0, 1);
  return suffix;
}

QMessageBox::StandardButtons ToQtButtons(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::Ok:
      return QMessageBox::Ok;
    case PromptButtons::Cancel:
      return QMessageBox::Cancel;
    case PromptButtons::OkIgnore:
      return QMessageBox::Ok | QMessageBox::Ignore;
    case PromptButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::YesCancel:
      return QMessageBox::Yes | QMessageBox::Cancel;
    case PromptButtons::Abort:
      return QMessageBox::Abort;
    case PromptButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
  }
  // Reached only for a value that is not a listed enumerator, and gives a plain Ok box.
  return QMessageBox::Ok;
}

QMessageBox::Icon ToQtIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information:
      return QMessageBox::Information;
    case PromptIcon::Warning:
      return QMessageBox::Warning;
    case PromptIcon::Error:
      return QMessageBox::Critical;
    case PromptIcon::Question:
      return QMessageBox::Question;
    case PromptIcon::None:
      break;
  }
  // None, and any value that is not listed, gives a box without an icon.
  return QMessageBox::NoIcon;
}

PromptAnswer ToPromptAnswer(int pressedButton, PromptButtons buttons) {
  switch (pressedButton) {
    case QMessageBox::Ok:
      return PromptAnswer::Ok;
    case QMessageBox::Cancel:
      return PromptAnswer::Cancel;
    case QMessageBox::Yes:
      return PromptAnswer::Yes;
    case QMessageBox::No:
      return PromptAnswer::No;
    case QMessageBox::Abort:
      return PromptAnswer::Abort;
    case QMessageBox::Retry:
      return PromptAnswer::Retry;
    case QMessageBox::Ignore:
      return PromptAnswer::Ignore;
    default:
      // Any value not in the cases above goes to SafeDefaultAnswer, which picks its answer from
      // the buttons that were offered.
      return SafeDefaultAnswer(buttons);
  }
}

PromptAnswer QtPrompter::ShowMessage(const PromptMessage& message) {
  QString text = FromWin1252(message.Text);
  // Engine texts such as FatalErrorText end their lines with "\r\n". Converting them to "\n"
  // leaves no stray carriage return in the box.
  text.replace("\r\n", "\n");
  QMessageBox box(ToQtIcon(message.Icon), FromWin1252(message.Caption), text, ToQtButtons(message.Buttons),
                  QApplication::activeWindow());
  box.setObjectName("PromptMessageBox");
  box.exec();
  // The result of exec is not used. The answer comes from the standard role of the clicked button,
  // and message.Buttons is passed along for the fallback.
  return ToPromptAnswer(box.standardButton(box.clickedButton()), message.Buttons);
}

std::optional<std::string> QtPrompter::OpenFile(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtPrompter::SaveFile(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptSave);
}

void QtPrompter::RequestQuit() {
  // The request is noted first, so QuitRequested holds even when no QCoreApplication exists.
  NoteQuitRequest();
  // A queued call runs only once the event loop regains control, so the code still on the stack,
  // such as an open box or a frame, finishes first.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace zarv::tools
