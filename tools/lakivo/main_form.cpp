#include "tools/lakivo/main_form.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/render/d3d_init.h"
#include "platform/fs/content_path.h"
#include "tools/common/namespaces.h"
#include "tools/lakivo/repaint_bake.h"

namespace zarv::tools::lakivo {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName("Form1");
  setWindowTitle("Lakivo 1.0a");

  Button1 = new QPushButton("Convert", this);
  Button1->setObjectName("Button1");
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(1024, 1024);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(Image1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Button1, 0, Qt::AlignLeft);
  layout->addWidget(scroll, 1);

  OpenDialog1 = {"Open", "Repaint Config File (*.rpc)|*.rpc", "*.rpc", "", ""};
  OpenDialog2 = {"Open", "Bitmap (*.bmp)|*.bmp", "*.bmp", "", ""};
  SaveDialog1 = {"Save", "DDS-Texture|(*.dds)", "*.dds", "", ""};

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  // Fits the screen, centred on it.
  resize(720, 640);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormCreate();
}

void TForm1::FormCreate() {
  // The device is only needed to create, lock and save textures, so it gets no window to
  // draw in; a failure shows up as a message when a bake is attempted.
  static IDirect3D9* direct3D = nullptr;
  static D3DPRESENT_PARAMETERS parameters{};
  if (!D3DDevice)
    InitDirect3D(nullptr, frameGeometry().width(), frameGeometry().height(), direct3D, D3DDevice, parameters);
}

void TForm1::ShowBitmap(const std::string& bitmapPath) {
  QImage image(QString::fromStdString(ResolveContentPath(bitmapPath)));
  if (image.isNull()) {
    Image1->clear();
    return;
  }
  // The picture box sizes itself to its picture.
  Image1->setFixedSize(image.size());
  Image1->setPixmap(QPixmap::fromImage(image));
}

void TForm1::Button1Click() {
  LastMessage.clear();
  LastBakeWritten = false;
  const auto config = CurrentPrompter().OpenFile(OpenDialog1);
  if (!config) return;
  const auto bitmap = CurrentPrompter().OpenFile(OpenDialog2);
  if (!bitmap) return;
  ShowBitmap(*bitmap);
  if (ShowMessageBox(PromptIcon::Question, "Confirm", "Convert this repaint?", PromptButtons::YesNo) !=
      PromptAnswer::Yes) {
    return;
  }
  const TBakeResult result = BakeRepaintFiles(D3DDevice, *config, *bitmap);
  LastBakeWritten = result.Ok;
  if (!result.Ok) {
    LastMessage = result.Message;
    ShowMessageBox(PromptIcon::Error, "Lakivo", result.Message, PromptButtons::Ok);
  }
}

}  // namespace zarv::tools::lakivo
