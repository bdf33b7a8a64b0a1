// The street tool's window: "Compile Street" turns a street description into a spline
// definition, "Create Spline x-File" writes a definition's mesh as a DirectX text file.
// The work is done by the engine's street compiler and by the spline export; the log
// area and the status line say what was written, and where.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "engine/splines/street_compiler.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/common/window_support.h"
#include "tools/strelvo/spline_export.h"
#include "tools/strelvo/strelvo_device.h"

namespace zarv::tools::strelvo {

// What to do with a file given on the command line or dropped on the window.
enum class TFileCommand { ByExtension, Compile, Export };

class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  QPushButton* Button1;
  QPushButton* Button2;
  QPlainTextEdit* LogMemo;  // one line for each file handled
  QLabel* StatusLabel;      // the outcome of the last file
  platform::FileDialogRequest OpenDialog1;
  platform::FileDialogRequest OpenDialog2;
  // Declared by the window; no command opens them (both derive the output name).
  platform::FileDialogRequest SaveDialog1;
  platform::FileDialogRequest SaveDialog2;

  engine::TStreet Street;
  // What the last export did, for the tests.
  TSplineExport LastExport;
  // The window's device; it lives as long as the window.
  TStrelvoDevice Device;
  // Content paths handled once the window shows (the command line's files).
  std::vector<std::string> CommandLineFiles;
  TFileCommand CommandLineCommand = TFileCommand::ByExtension;

  void Button1Click();
  void Button2Click();
  // Compiles or exports each file: .sli files are exported, others compiled, unless
  // `command` decides.
  void OpenFiles(const std::vector<std::string>& files, TFileCommand command = TFileCommand::ByExtension);
  bool CompileFile(const std::string& fileName);
  bool ExportFile(const std::string& fileName);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void Report(const std::string& line);
  void Remember(const std::string& fileName);

  TLastFolder lastFolder_;
  bool shown_ = false;
};

// The window's first size: the designed button area of 218 x 161 pixels beside the log
// area, above the status line.
constexpr int Form1ClientWidth = 640;
constexpr int Form1ClientHeight = 190;

}  // namespace zarv::tools::strelvo
