/*
 * Lakivo's window. The constructor builds the widgets, wires the button and checkbox through
 * RunGuarded and creates the Direct3D device. Files reach the form in three ways: the Convert
 * button's two dialogs, a drop, or the command line once the window first shows. All three end in
 * OpenFiles, which shows the painted bitmap, asks for confirmation, bakes, and reads the written
 * texture back as baked_. The checkbox then switches the picture between painted_ and baked_.
 * LastMessage and LastBakeWritten are cleared at the start of each attempt and record its outcome.
 */
#include "tools/lakivo/main_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/render/d3d_init.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/image/image_codec.h"
#include "tools/common/namespaces.h"
#include "tools/common/qt_prompter.h"
#include "tools/lakivo/repaint_bake.h"

namespace zarv::tools::lakivo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr const char* Caption = "Lakivo";

bool IsConfigFile(const std::string& path) {
  // Compared without case, so ".RPC" counts; every other extension is taken as the bitmap.
  return SameTextNoCase(ExtractFileExt(path), ".rpc");
}

}  // namespace

// Squares are 8 pixels: at (0,0) the sum is 0, a light square; at (8,0) it is 1, a dark one. The
// image is painted over the opaque board, so its alpha blends with the grey.
QImage OverCheckerboard(const QImage& image) {
  QImage board(image.size(), QImage::Format_RGB32);
  constexpr int Square = 8;
  for (int y = 0; y < board.height(); ++y) {
    for (int x = 0; x < board.width(); ++x) {
      const bool light = ((x / Square) + (y / Square)) % 2 == 0;
      board.setPixel(x, y, light ? qRgb(204, 204, 204) : qRgb(153, 153, 153));
    }
  }
  QPainter painter(&board);
  painter.drawImage(0, 0, image);
  return board;
}

QImage ReadImageFile(const std::string& contentPath) {
  std::string bytes;
  if (!ReadFileBytes(contentPath, bytes)) return QImage();
  DecodedImage decoded;
  std::string error;
  // Only the first level is kept. An unreadable file, a failed decode or a decode with no levels
  // all give a null image.
  if (FAILED(DecodeImage(bytes, &decoded, &error, 1)) || decoded.Levels.empty()) return QImage();
  const ImagePixels& pixels = decoded.Levels.front();
  QImage image(static_cast<int>(pixels.Width), static_cast<int>(pixels.Height), QImage::Format_ARGB32);
  for (UINT y = 0; y < pixels.Height; ++y)
    for (UINT x = 0; x < pixels.Width; ++x)
      image.setPixel(static_cast<int>(x), static_cast<int>(y), pixels.At(x, y));
  return image;
}

// The last folder is kept in Lakivo's settings under the default key "LastFolder".
TForm1::TForm1(QWidget* parent) : QWidget(parent), lastFolder_("Lakivo") {
  setObjectName("Form1");
  setWindowTitle("Lakivo 1.0a");
  setAcceptDrops(true);

  Button1 = new QPushButton("Convert", this);
  Button1->setObjectName("Button1");
  ShowResultCheckBox = new QCheckBox("Show baked result", this);
  ShowResultCheckBox->setObjectName("ShowResultCheckBox");
  // Stays disabled until a bake writes a texture that can be read back.
  ShowResultCheckBox->setEnabled(false);
  ShowResultCheckBox->setToolTip(
      "Switches between the painted bitmap and the baked texture (alpha over a checkerboard)");
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  // Only the starting size; ShowImage resizes the label to each picture.
  Image1->setFixedSize(1024, 1024);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StatusLabel->setText(
      "Choose a repaint configuration and a painted bitmap with \"Convert\", or drop them here.");

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(Image1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(Button1);
  buttons->addWidget(ShowResultCheckBox);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(scroll, 1);
  layout->addWidget(StatusLabel);

  OpenDialog1 = {"Open Repaint Configuration", "Repaint Config File (*.rpc)|*.rpc", "*.rpc", "", ""};
  OpenDialog2 = {"Open Painted Bitmap to Bake", "Bitmap (*.bmp)|*.bmp", "*.bmp", "", ""};
  SaveDialog1 = {"Save", "DDS-Texture|(*.dds)", "*.dds", "", ""};

  // clicked, not toggled: setting the box from code never acts.
  connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded(Caption, [this] { Button1Click(); }); });
  // The checkbox handler is guarded as well, so a failure while reading or drawing becomes a box
  // instead of escaping Qt's event handling.
  connect(ShowResultCheckBox, &QCheckBox::clicked, this,
          [this](bool checked) { RunGuarded(Caption, [this, checked] { ShowResult(checked); }); });

  // Fits the screen, centred on it.
  resize(720, 640);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Moves the window so that its centre lands on the centre of the screen's available area.
    move(screen->availableGeometry().center() - rect().center());
  }
  FormCreate();
}

void TForm1::FormCreate() {
  // The device is only needed to create, lock and save textures, so it gets no window to
  // draw in; a failure shows up as a message when a bake is attempted.
  D3DPRESENT_PARAMETERS parameters{};
  // The device is created only once, even if FormCreate is called again.
  if (!device_)
    InitDirect3D(nullptr, frameGeometry().width(), frameGeometry().height(), direct3D_, device_, parameters);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent runs each time the window is shown; the flag keeps the command-line files from being
  // baked a second time.
  if (shown_) return;
  shown_ = true;
  // The zero timer runs after the show has been processed, so the window is visible before any
  // dialog or confirmation appears.
  if (!CommandLineFiles.empty())
    QTimer::singleShot(0, this,
                       [this] { RunGuarded(Caption, [this] { OpenDroppedFiles(CommandLineFiles); }); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrags(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = TakeDroppedFiles(event);
  // A drop with no local files reaches OpenDroppedFiles as an empty list and does nothing there.
  RunGuarded(Caption, [&] { OpenDroppedFiles(files); });
}

void TForm1::ShowImage(const QImage& image) {
  // A null image, for example an unreadable bitmap, clears the label instead of showing a blank
  // picture.
  if (image.isNull()) {
    Image1->clear();
    return;
  }
  // The picture box sizes itself to its picture.
  Image1->setFixedSize(image.size());
  Image1->setPixmap(QPixmap::fromImage(image));
}

void TForm1::ShowBitmap(const std::string& bitmapPath) {
  // The previous baked result is dropped and the checkbox reset, so the toggle cannot show a
  // texture baked from another bitmap.
  painted_ = QImage(QString::fromStdString(ResolveContentPath(bitmapPath)));
  baked_ = QImage();
  ShowResultCheckBox->setChecked(false);
  ShowResultCheckBox->setEnabled(false);
  ShowImage(painted_);
}

void TForm1::ShowResult(bool result) {
  // Asking for the result when there is none shows the painted bitmap and unchecks the box again.
  const bool showBaked = result && !baked_.isNull();
  ShowResultCheckBox->setChecked(showBaked);
  ShowImage(showBaked ? OverCheckerboard(baked_) : painted_);
}

void TForm1::SetStatus(const std::string& text) {
  // Reasons and paths are Windows-1252 text and must be decoded for Qt.
  StatusLabel->setText(FromWin1252(text));
}

std::optional<std::string> TForm1::AskForConfig() {
  // Starts in the last folder used; "" when there is none.
  OpenDialog1.InitialDir = lastFolder_.Folder();
  std::optional<std::string> config = CurrentPrompter().OpenFile(OpenDialog1);
  if (config) lastFolder_.RememberFileFolder(*config);
  return config;
}

// The bitmap usually lies beside its configuration.
std::optional<std::string> TForm1::AskForBitmap(const std::string& configPath) {
  // Starts in the configuration's folder instead of the last folder used; the bitmap's folder is
  // what gets remembered.
  OpenDialog2.InitialDir = ExtractFileDir(configPath);
  std::optional<std::string> bitmap = CurrentPrompter().OpenFile(OpenDialog2);
  if (bitmap) lastFolder_.RememberFileFolder(*bitmap);
  return bitmap;
}

void TForm1::Button1Click() {
  // Cleared before the dialogs, so a cancelled dialog leaves them reading "no message, nothing
  // written".
  LastMessage.clear();
  LastBakeWritten = false;
  const auto config = AskForConfig();
  if (!config) return;
  const auto bitmap = AskForBitmap(*config);
  if (!bitmap) return;
  OpenFiles(*config, *bitmap);
}

void TForm1::OpenDroppedFiles(const std::vector<std::string>& files) {
  std::optional<std::string> config, bitmap;
  // The first .rpc and the first other file win, and later ones are ignored: {a.rpc, b.rpc, c.bmp}
  // gives a.rpc and c.bmp.
  for (const std::string& file : files) {
    if (IsConfigFile(file)) {
      if (!config) config = file;
    } else if (!bitmap) {
      bitmap = file;
    }
  }
  // Nothing usable: the last outcome is left as it was.
  if (!config && !bitmap) return;
  LastMessage.clear();
  LastBakeWritten = false;
  if (!config) config = AskForConfig();
  if (!config) return;
  if (!bitmap) bitmap = AskForBitmap(*config);
  if (!bitmap) return;
  // Also remembers the folder of a bitmap that was dropped, not only of one picked in a dialog.
  lastFolder_.RememberFileFolder(*bitmap);
  OpenFiles(*config, *bitmap);
}

void TForm1::OpenFiles(const std::string& configPath, const std::string& bitmapPath) {
  LastMessage.clear();
  LastBakeWritten = false;
  ShowBitmap(bitmapPath);
  // Any answer but Yes, including closing the box, writes nothing.
  if (ShowMessageBox(PromptIcon::Question, "Confirm", "Convert this repaint?", PromptButtons::YesNo) !=
      PromptAnswer::Yes) {
    SetStatus("Not baked: nothing was written.");
    return;
  }
  const engine::TResult<std::string> written = BakeRepaintFiles(device_, configPath, bitmapPath);
  // Set before the branches, so it is correct on both paths.
  LastBakeWritten = written.Ok();
  if (!written) {
    const std::string& reason = written.Report().Reason;
    LastMessage = reason;
    SetStatus("Not written: " + reason);
    ShowMessageBox(PromptIcon::Error, "Lakivo", reason, PromptButtons::Ok);
    return;
  }
  SetStatus("Written: " + AbsoluteUserPath(written.Value()));
  // If the written texture cannot be read back, the checkbox stays disabled and ShowResult(true)
  // falls back to the painted bitmap.
  baked_ = ReadImageFile(written.Value());
  ShowResultCheckBox->setEnabled(!baked_.isNull());
  ShowResult(true);
}

}  // namespace zarv::tools::lakivo
