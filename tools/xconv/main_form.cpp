/*
 * Builds the converter window by hand at fixed pixel places, presets its check boxes from the
 * parsed switches, and acts as the session's view: ConvertFile hands each file to Session, which
 * calls back SetBusyLight, ClearLog and the log-line methods. Conversions start from the button,
 * from dropped files, and once after the first show for the command-line files, each inside
 * RunGuarded. FormShow compares FailedFiles and problemLines_ before and after each command-line
 * file to decide whether the window closes, and gatheringLog_ makes ClearLog keep the earlier
 * files' log during that run. Memo1 keeps fixed gaps to the right and bottom edges on every
 * resize.
 */
#include "tools/xconv/main_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimer>

#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/namespaces.h"
#include "tools/common/qt_prompter.h"

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr int ClientWidth = 499;
constexpr int ClientHeight = 278;
// Memo1 keeps these distances to the right and bottom edges as the window grows.
constexpr QRect MemoPlace(128, 8, 361, 241);
// Worked out from the constants: the right gap is 499 - 489 = 10 pixels and the bottom gap 278 -
// 249 = 29 pixels.
constexpr int MemoRightGap = ClientWidth - (128 + 361);
constexpr int MemoBottomGap = ClientHeight - (8 + 241);

// The designer's fonts, or the nearest metric-compatible ones where they are missing, so
// the captions fit the designer's control widths.
void AddFontSubstitutes() {
  QFont::insertSubstitutions("MS Sans Serif",
                             {"Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans Condensed"});
  QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
}

}  // namespace

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(BrushColor);
  // The smaller side minus one keeps the 1-pixel pen, centred on the half-pixel offset, inside the
  // widget: a 25x25 shape draws a circle spanning 0.5 to 24.5.
  int side = std::min(width(), height()) - 1;
  painter.drawEllipse(QRectF(0.5, 0.5, side, side));
}

TWrappingCheckBox::TWrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void TWrappingCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The text is cleared so the style draws only the box; the caption is drawn below with word
  // wrap, which the stock check box does not do.
  option.text.clear();
  QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  // The indicator is moved to the top so it lines up with the first caption line instead of being
  // centred in the 41-pixel height.
  indicator.moveTop(0);
  option.rect = indicator;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
  QRect textRect = rect().adjusted(indicator.right() + 5, 0, 0, 0);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
}

// The whole rectangle counts as the button, so clicking any wrapped caption line toggles the box.
bool TWrappingCheckBox::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

TMainForm::TMainForm(const TXConvSwitches& switches, QWidget* parent) : QWidget(parent) {
  setObjectName("MainForm");
  setWindowTitle("Zarv X to Z3D Converter 1.0");
  AddFontSubstitutes();
  QFont formFont("MS Sans Serif");
  formFont.setPointSize(8);
  setFont(formFont);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  setPalette(grey);
  setAutoFillBackground(true);
  resize(ClientWidth, ClientHeight);
  // Centres the window on the primary screen; with no screen it stays where Qt puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));

  // CheckBox1 comes from switches.ShowDetails, not from the options; ReadOptions reads the other
  // seven boxes back into ConvertOptions.
  const ConvertOptions& o = switches.Options;
  CheckBox4 = AddCheckBox("CheckBox4", "X-File: z up", QRect(8, 8, 97, 17), o.XFileZUp);
  CheckBox2 = AddCheckBox("CheckBox2", "Separate Files", QRect(8, 24, 97, 17), o.SeparateFiles);
  CheckBox1 = AddCheckBox("CheckBox1", "Show Details of X", QRect(8, 40, 113, 17), switches.ShowDetails);
  CheckBox3 = AddCheckBox("CheckBox3", "Remove Specular", QRect(8, 56, 113, 17), o.RemoveSpecular);
  CheckBox5 = AddCheckBox("CheckBox5", "Opt. Materials", QRect(8, 72, 97, 17), o.OptimizeMaterials);
  CheckBox7 = AddCheckBox("CheckBox7", "Opt. Vertices", QRect(8, 88, 97, 17), o.OptimizeVertices);
  CheckBox6 = AddCheckBox("CheckBox6", "All Normals Up", QRect(8, 104, 97, 17), o.AllNormalsUp);
  CheckBox8 = new TWrappingCheckBox("Use Submesh Local Pos. as Global Pos.", this);
  CheckBox8->setObjectName("CheckBox8");
  // 41 pixels high, room for the long caption to wrap over several lines.
  CheckBox8->setGeometry(8, 128, 113, 41);
  CheckBox8->setChecked(o.SubmeshLocalPosAsGlobal);

  Shape1 = new TShape(this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(8, 176, 25, 25);
  // Hidden until SetBusyLight(true) shows it during a conversion.
  Shape1->hide();

  Button4 = new QPushButton("Convert...", this);
  Button4->setObjectName("Button4");
  Button4->setGeometry(8, 224, 105, 25);
  QFont bold = Button4->font();
  bold.setBold(true);
  Button4->setFont(bold);
  connect(Button4, &QPushButton::clicked, this,
          [this] { RunGuarded(XConvApplicationTitle, [this] { Button4Click(); }); });
  setAcceptDrops(true);

  Memo1 = new TLogView(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(MemoPlace);
  QFont courier("Courier New");
  courier.setPointSize(8);
  courier.setStyleHint(QFont::TypeWriter);
  Memo1->setFont(courier);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Placeholder text; the first ClearLog of a conversion removes it.
  Memo1->setPlainText("Memo1");

  OpenDialog1.Title = "Open X File to Convert";
  OpenDialog1.Filter = "X-File (*.x)|*.x";
  OpenDialog1.DefaultExt = "*.x";

  // Only stored here; FormShow converts them after the window first shows.
  for (const std::string& file : switches.Files) CommandLineFiles.push_back(ContentPathOf(SystemPath(file)));
}

TMainForm::~TMainForm() {
  Memo1->Clear();
}

QCheckBox* TMainForm::AddCheckBox(const char* name, const char* caption, QRect place, bool checked) {
  auto* box = new QCheckBox(caption, this);
  box->setObjectName(name);
  box->setGeometry(place);
  box->setChecked(checked);
  return box;
}

// Built anew for each conversion, so a box changed between two conversions takes effect on the
// next one.
ConvertOptions TMainForm::ReadOptions() const {
  ConvertOptions options;
  options.SeparateFiles = CheckBox2->isChecked();
  options.OptimizeMaterials = CheckBox5->isChecked();
  options.OptimizeVertices = CheckBox7->isChecked();
  options.SubmeshLocalPosAsGlobal = CheckBox8->isChecked();
  options.RemoveSpecular = CheckBox3->isChecked();
  options.XFileZUp = CheckBox4->isChecked();
  options.AllNormalsUp = CheckBox6->isChecked();
  return options;
}

void TMainForm::ConvertFile(const std::string& path) {
  // The form itself is the view the session reports to; any outcome that is not a success counts
  // in FailedFiles.
  TConvertFileOutcome outcome = Session.ConvertFile(path, ReadOptions(), CheckBox1->isChecked(), *this);
  if (!outcome.Succeeded()) ++FailedFiles;
}

void TMainForm::Button4Click() {
  // The dialog opens in the folder of the last file converted or dropped; a cancelled dialog gives
  // no path and nothing is converted.
  OpenDialog1.InitialDir = lastFolder_.Folder();
  std::optional<std::string> path = CurrentPrompter().OpenFile(OpenDialog1);
  if (!path) return;
  lastFolder_.RememberFileFolder(*path);
  ConvertFile(*path);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrags(event);
}

void TMainForm::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = TakeDroppedFiles(event);
  RunGuarded(XConvApplicationTitle, [&] {
    for (const std::string& file : files) {
      // Each dropped file's folder is remembered in turn, so the next dialog opens at the last
      // dropped file's folder.
      lastFolder_.RememberFileFolder(file);
      ConvertFile(file);
    }
  });
}

// The window closes after the command-line files only when they all converted cleanly;
// otherwise it stays open on the log of all of them.
void TMainForm::FormShow() {
  for (size_t i = 0; i < CommandLineFiles.size(); ++i) {
    const int failedBefore = FailedFiles;
    const int problemsBefore = problemLines_;
    ConvertFile(CommandLineFiles[i]);
    // Set only after the first file has converted: its ClearLog still clears the placeholder,
    // while the second and later files wait instead of clearing. With three files, file 1 clears
    // and files 2 and 3 append.
    gatheringLog_ = true;
    const bool failed = FailedFiles > failedBefore;
    if (failed) ++FailedCommandLineFiles;
    // A failed file counts in both counters; one that converts but logs a problem line counts only
    // as troubled. Both keep the window open, but only failures change ExitStatus.
    if (failed || problemLines_ > problemsBefore) ++TroubledCommandLineFiles;
  }
  gatheringLog_ = false;
  StartUpDone = true;
  // With no command-line files the window simply stays open; StartUpDone is set either way.
  if (CommandLineFiles.empty()) return;
  if (TroubledCommandLineFiles == 0) {
    close();
    return;
  }
  AddLogLine("");
  AddLogLine("Kept open: " + std::to_string(TroubledCommandLineFiles) + " of " +
             std::to_string(CommandLineFiles.size()) + " files failed or had problems.");
}

// The files of the command line are converted once the window is on the screen, so the
// busy light can be seen while they run.
void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The zero-delay timer runs FormShow from the event loop after showing has finished, and shown_
  // keeps a later re-show from converting the files again.
  QTimer::singleShot(0, this, [this] { RunGuarded(XConvApplicationTitle, [this] { FormShow(); }); });
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // For a 600x400 window the log is 600 - 128 - 10 = 462 wide and 400 - 8 - 29 = 363 high; max
  // clamps to 0 when the window is smaller than the offsets.
  Memo1->setGeometry(MemoPlace.left(), MemoPlace.top(),
                     std::max(0, width() - MemoPlace.left() - MemoRightGap),
                     std::max(0, height() - MemoPlace.top() - MemoBottomGap));
}

void TMainForm::SetBusyLight(bool visible) {
  Shape1->setVisible(visible);
  // repaint paints at once rather than queuing a paint event, so the light appears before the
  // conversion goes on.
  if (visible) Shape1->repaint();
}

void TMainForm::RepaintBusyLight() {
  Shape1->repaint();
}

void TMainForm::ClearLog() {
  // The details still being made read the tree the next file replaces: they are finished
  // first.
  if (gatheringLog_)
    Memo1->WaitUntilComplete();
  else
    Memo1->Clear();
}

void TMainForm::AddLogLine(const std::string& line) {
  Memo1->AppendLine(line);
}

void TMainForm::AddDetails(const std::string& path, const TXFileData& root) {
  // root is captured by reference, so the tree must outlive the streaming; ClearLog and the
  // destructor wait for or stop it for that reason. path is copied.
  Memo1->StartStreaming([path, &root](const TLogView::EmitText& take) { MakeDetailText(path, root, take); });
}

void TMainForm::AddProblemLine(const std::string& line) {
  // Only problem lines count, which FormShow uses to keep the window open; note lines do not.
  ++problemLines_;
  AddLogLine(line);
}

void TMainForm::AddNoteLine(const std::string& line) {
  AddLogLine(line);
}

}  // namespace zarv::tools::xconv
