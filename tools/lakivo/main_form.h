// The repaint baker's window: "Convert" asks for a configuration and a painted bitmap,
// shows the bitmap, asks for confirmation and bakes; then it shows the baked result (a
// toggle switches between the painted bitmap and the result, whose alpha is shown over
// a checkerboard) and the status line names the file written.
#pragma once

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/device/d3d9_device.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/common/window_support.h"

namespace zarv::tools::lakivo {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QPushButton* Button1;
  QCheckBox* ShowResultCheckBox;  // the baked result instead of the painted bitmap
  QLabel* Image1;
  QLabel* StatusLabel;
  platform::FileDialogRequest OpenDialog1;
  platform::FileDialogRequest OpenDialog2;
  platform::FileDialogRequest SaveDialog1;  // declared by the window, never opened

  // What the last bake did, for the program and its tests.
  std::string LastMessage;
  bool LastBakeWritten = false;
  // The configuration and the bitmap of the command line (content paths), baked after
  // the usual question once the window shows.
  std::vector<std::string> CommandLineFiles;

  void Button1Click();
  // Shows the bitmap, asks, bakes and shows the result.
  void OpenFiles(const std::string& configPath, const std::string& bitmapPath);
  // Dropped or command-line files: the .rpc and the bitmap among them; the one missing
  // is asked for.
  void OpenDroppedFiles(const std::vector<std::string>& files);
  // Shows the painted bitmap or the baked result (when there is one).
  void ShowResult(bool result);

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void ShowBitmap(const std::string& bitmapPath);
  void ShowImage(const QImage& image);
  std::optional<std::string> AskForConfig();
  std::optional<std::string> AskForBitmap(const std::string& configPath);
  void SetStatus(const std::string& text);

  QImage painted_;
  QImage baked_;
  TLastFolder lastFolder_;
  bool shown_ = false;
  // The window's device (with the Direct3D it came from); empty when it could not be made.
  platform::IDirect3D9* direct3D_ = nullptr;
  platform::IDirect3DDevice9* device_ = nullptr;
};

// The baked texture's pixels over a grey checkerboard, so its alpha can be seen.
QImage OverCheckerboard(const QImage& image);
// The first level of an image file the engine reads (the baked .dds among them); a null
// image when it cannot be read.
QImage ReadImageFile(const std::string& contentPath);

}  // namespace zarv::tools::lakivo
