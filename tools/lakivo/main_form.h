// The repaint baker's window: one button that asks for a configuration and a painted
// bitmap, shows the bitmap, asks for confirmation and bakes.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::lakivo {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QPushButton* Button1;
  QLabel* Image1;
  FileDialogRequest OpenDialog1;
  FileDialogRequest OpenDialog2;
  FileDialogRequest SaveDialog1;  // declared by the window, never opened

  // What the last click did, for the program and its tests.
  std::string LastMessage;
  bool LastBakeWritten = false;

  void Button1Click();

 private:
  void FormCreate();
  void ShowBitmap(const std::string& bitmapPath);
};

}  // namespace zarv::tools::lakivo
