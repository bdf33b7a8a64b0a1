// The converter window: eight check boxes for the switches, the "Convert..." button,
// the busy light and the log. The work itself is the engine's converter session.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/common/window_support.h"
#include "tools/xconv/log_view.h"
#include "tools/xconv/xconv_session.h"
#include "tools/xconv/xconv_switches.h"

namespace zarv::tools::xconv {

// A filled circle, the designer's shape control.
class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* parent = nullptr);
  QColor BrushColor = Qt::red;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A check box whose caption wraps over several lines inside its width.
class TWrappingCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  TWrappingCheckBox(const QString& text, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};

class TMainForm : public QWidget, public TXConvView {
  Q_OBJECT
 public:
  // `switches` preset the check boxes; its files are converted when the window shows.
  explicit TMainForm(const TXConvSwitches& switches = TXConvSwitches(), QWidget* parent = nullptr);
  // The log may still be reading the session's tree: it stops before the tree goes.
  ~TMainForm() override;

  QCheckBox* CheckBox1;  // Show Details of X
  QCheckBox* CheckBox2;  // Separate Files
  QCheckBox* CheckBox3;  // Remove Specular
  QCheckBox* CheckBox4;  // X-File: z up
  QCheckBox* CheckBox5;  // Opt. Materials
  QCheckBox* CheckBox6;  // All Normals Up
  QCheckBox* CheckBox7;  // Opt. Vertices
  QCheckBox* CheckBox8;  // Use Submesh Local Pos. as Global Pos.
  TShape* Shape1;
  QPushButton* Button4;
  TLogView* Memo1;
  platform::FileDialogRequest OpenDialog1;

  TXConvSession Session;
  std::vector<std::string> CommandLineFiles;  // Windows-1252 paths
  int FailedFiles = 0;
  // Of the command-line files: those not converted completely, and those that failed or
  // whose log named a problem (these keep the window open on its log).
  int FailedCommandLineFiles = 0;
  int TroubledCommandLineFiles = 0;
  // Set once FormShow has run (after the first show); tests wait for it.
  bool StartUpDone = false;

  void ConvertFile(const std::string& path);
  // The program's exit status: 1 when a command-line file failed.
  int ExitStatus() const { return FailedCommandLineFiles > 0 ? 1 : 0; }
  void Button4Click();
  void FormShow();
  engine::ConvertOptions ReadOptions() const;

  // TXConvView
  void SetBusyLight(bool visible) override;
  void RepaintBusyLight() override;
  void ClearLog() override;
  void AddLogLine(const std::string& line) override;
  // Made on a thread of the log while the file converts, and drawn as it comes.
  void AddDetails(const std::string& path, const engine::TXFileData& root) override;
  void AddProblemLine(const std::string& line) override;
  void AddNoteLine(const std::string& line) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Dropped files are converted as if chosen with "Convert...".
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QCheckBox* AddCheckBox(const char* name, const char* caption, QRect place, bool checked);

  TLastFolder lastFolder_{"ZarvXConv"};
  bool shown_ = false;
  // While the command-line files convert, the log gathers all of them: one cleared per file
  // would show only the last one's.
  bool gatheringLog_ = false;
  int problemLines_ = 0;
};

}  // namespace zarv::tools::xconv
