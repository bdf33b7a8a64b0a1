// The street tool's window: "Compile Street" turns a street description into a spline
// definition, "Create Spline x-File" writes a definition's mesh as a DirectX text file.
// The work is done by the engine's street compiler and by the spline export.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <string>

#include "engine/splines/street_compiler.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/strelvo/spline_export.h"

namespace zarv::tools::strelvo {

class TForm1 : public QWidget {
 public:
  explicit TForm1(QWidget* parent = nullptr);

  QPushButton* Button1;
  QPushButton* Button2;
  FileDialogRequest OpenDialog1;
  FileDialogRequest OpenDialog2;
  // Declared by the window; no command opens them (both derive the output name).
  FileDialogRequest SaveDialog1;
  FileDialogRequest SaveDialog2;

  TStreet Street;
  // What the last export did, for the tests.
  TSplineExport LastExport;

  void Button1Click();
  void Button2Click();

 private:
  void FormCreate();
};

// The client area that gives the designed outer size of 234 x 200 pixels with the usual
// window frame (8-pixel borders, 31-pixel caption).
constexpr int Form1ClientWidth = 218;
constexpr int Form1ClientHeight = 161;

}  // namespace zarv::tools::strelvo
