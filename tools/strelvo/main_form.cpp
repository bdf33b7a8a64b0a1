/*
 * Builds the street tool's window: two command buttons, a read-only log and a one-line status
 * label, laid out again on each resize. Each command, whether a button click, dropped files or the
 * command line's files, runs inside RunGuarded with the window caption. Files go through
 * CompileFile or ExportFile, and OpenFiles picks between them by command or extension. Both record
 * the file's folder for the next prompt and report each outcome through Report, which appends to
 * the log and replaces the status text. The device is started at construction, and the export
 * draws its mesh with that device's context.
 */
#include "tools/strelvo/main_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/fs/content_path.h"
#include "tools/common/qt_prompter.h"
#include "tools/strelvo/strelvo_device.h"

namespace zarv::tools::strelvo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr const char* Caption = "Zarv Strelvo";
// The log starts to the right of the buttons, which end at x = 193.
constexpr int LogLeft = 216;
constexpr int StatusHeight = 20;

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), lastFolder_("Strelvo") {
  setObjectName("Form1");
  setWindowTitle("Zarv Strelvo 1.0a");
  setAcceptDrops(true);
  resize(Form1ClientWidth, Form1ClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The window is centred on the primary screen's available area; without a primary screen it
    // stays where it was placed.
    move(screen->availableGeometry().center() - rect().center());
  }

  Button1 = new QPushButton("Compile Street", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(24, 24, 169, 41);
  Button2 = new QPushButton("Create Spline x-File", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(24, 88, 169, 41);

  LogMemo = new QPlainTextEdit(this);
  LogMemo->setObjectName("LogMemo");
  LogMemo->setReadOnly(true);
  LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  LogMemo->setPlaceholderText(
      "Compiled and exported files are listed here. Drop street (.txt) or spline (.sli) files on the window "
      "to handle them.");
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  OpenDialog1 = {"Open Street Description", "Textfiles (*.txt)|*.txt|All Files (*.*)|*.*", "*.txt", "", ""};
  OpenDialog2 = {"Open Spline Definition to Export", "Zarv Spline Files (*.sli)|*.sli|All Files (*.*)|*.*",
                 "*.sli", "", ""};
  SaveDialog1 = {"Save", "Zarv Spline Files (*.sli)|*.sli|All Files (*.*)|*.*", "*.sli", "", ""};
  SaveDialog2 = {"Save", "DirectX Files (*.x)|*.x|All Files (*.*)|*.*", "*.x", "", ""};

  // clicked, not toggled or pressed: only the user's click starts a command.
  connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded(Caption, [this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded(Caption, [this] { Button2Click(); }); });
  FormCreate();
}

void TForm1::FormCreate() {
  // The result is not checked: without a device the export simply writes nothing.
  Device.Start();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Example at 640 x 190: the log spans x 216 to 632 (width 416) with height 190 - 16 - 20 = 154,
  // and the status line sits at y 166 with width 624. std::max keeps every size at zero or above
  // when the window is shrunk.
  LogMemo->setGeometry(LogLeft, 8, std::max(0, width() - LogLeft - 8),
                       std::max(0, height() - 16 - StatusHeight));
  StatusLabel->setGeometry(8, height() - StatusHeight - 4, std::max(0, width() - 16), StatusHeight);
}

// The command line's files are handled once the window is on the screen, so their
// messages have a window to belong to.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent runs again each time the window is shown again, but the command line's files must be
  // handled only once.
  if (shown_) return;
  shown_ = true;
  if (!CommandLineFiles.empty())
    QTimer::singleShot(0, this, [this] {
      RunGuarded(Caption, [this] { OpenFiles(CommandLineFiles, CommandLineCommand); });
    });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrags(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = TakeDroppedFiles(event);
  // No command is passed, so dropped files are handled by their extension.
  RunGuarded(Caption, [&] { OpenFiles(files); });
}

void TForm1::Report(const std::string& line) {
  // Lines arrive in Windows-1252 and are converted before Qt shows them.
  const QString text = FromWin1252(line);
  LogMemo->appendPlainText(text);
  StatusLabel->setText(text);
  StatusLabel->setToolTip(text);  // the whole line, where the window cuts it
}

void TForm1::Remember(const std::string& fileName) {
  lastFolder_.RememberFileFolder(fileName);
}

void TForm1::Button1Click() {
  OpenDialog1.InitialDir = lastFolder_.Folder();
  const auto fileName = CurrentPrompter().OpenFile(OpenDialog1);
  if (!fileName) return;
  CompileFile(*fileName);
}

void TForm1::Button2Click() {
  // The previous result is cleared before the prompt, so a cancelled prompt leaves no stale export
  // behind.
  LastExport = TSplineExport();
  OpenDialog2.InitialDir = lastFolder_.Folder();
  const auto fileName = CurrentPrompter().OpenFile(OpenDialog2);
  if (!fileName) return;
  ExportFile(*fileName);
}

void TForm1::OpenFiles(const std::vector<std::string>& files, TFileCommand command) {
  for (const std::string& file : files) {
    const bool exportIt = command == TFileCommand::Export || (command == TFileCommand::ByExtension &&
                                                              SameTextNoCase(ExtractFileExt(file), ".sli"));
    if (exportIt) {
      ExportFile(file);
    } else {
      CompileFile(file);
    }
  }
}

bool TForm1::CompileFile(const std::string& fileName) {
  // The folder is remembered even when compiling fails, so the next prompt opens there.
  Remember(fileName);
  // The compiler shows its own error boxes; the log keeps the outcome.
  if (!CompileStreetFile(Street, fileName)) {
    Report("Not compiled: " + fileName + " (nothing was written)");
    return false;
  }
  // The output name comes from swapping the extension, for example "road.txt" gives "road.sli".
  Report("Written: " + AbsoluteUserPath(ChangeFileExt(fileName, ".sli")));
  return true;
}

bool TForm1::ExportFile(const std::string& fileName) {
  Remember(fileName);
  LastExport = ExportSplineMesh(Device.Context, fileName);
  // Warnings are logged before the outcome line, so each file's log entries end with its result.
  for (const std::string& warning : LastExport.Warnings) Report("Warning: " + fileName + ": " + warning);
  if (LastExport.Result == TSplineExportResult::Written) {
    Report("Written: " + AbsoluteUserPath(LastExport.OutputName));
    return true;
  }
  Report(SplineExportProblem(fileName, LastExport));
  // A broken number in the definition is the one problem shown in a box, as the
  // program's general error message; the others are told in the log.
  if (LastExport.Result == TSplineExportResult::BadDefinition) {
    ShowMessageBox(PromptIcon::Error, Caption, LastExport.Message, PromptButtons::Ok);
  }
  return false;
}

}  // namespace zarv::tools::strelvo
