#include "tools/strelvo/main_form.h"

#include <QGuiApplication>
#include <QScreen>

#include "tools/strelvo/strelvo_device.h"

namespace zarv::tools::strelvo {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName("Form1");
  setWindowTitle("Zarv Strelvo 1.0a");
  resize(Form1ClientWidth, Form1ClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Button1 = new QPushButton("Compile Street", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(24, 24, 169, 41);
  Button2 = new QPushButton("Create Spline x-File", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(24, 88, 169, 41);

  OpenDialog1 = {"Open", "Textfiles (*.txt)|*.txt|All Files (*.*)|*.*", "*.txt", "", ""};
  OpenDialog2 = {"Open", "Zarv Spline Files (*.sli)|*.sli|All Files (*.*)|*.*", "*.sli", "", ""};
  SaveDialog1 = {"Save", "Zarv Spline Files (*.sli)|*.sli|All Files (*.*)|*.*", "*.sli", "", ""};
  SaveDialog2 = {"Save", "DirectX Files (*.x)|*.x|All Files (*.*)|*.*", "*.x", "", ""};

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  FormCreate();
}

void TForm1::FormCreate() {
  // The result is not checked: without a device the export simply writes nothing.
  StartStrelvoDevice();
}

void TForm1::Button1Click() {
  const auto fileName = CurrentPrompter().OpenFile(OpenDialog1);
  if (!fileName) return;
  CompileStreetFile(Street, *fileName);
}

void TForm1::Button2Click() {
  LastExport = TSplineExport();
  const auto fileName = CurrentPrompter().OpenFile(OpenDialog2);
  if (!fileName) return;
  LastExport = ExportSplineMesh(*fileName);
  // A broken number in the definition is the one problem the user is told about, as the
  // program's general error message; everything else about the export stays silent.
  if (LastExport.Result == TSplineExportResult::BadDefinition) {
    ShowMessageBox(PromptIcon::Error, "Zarv Strelvo", LastExport.Message, PromptButtons::Ok);
  }
}

}  // namespace zarv::tools::strelvo
