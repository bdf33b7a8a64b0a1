#include "tools/objedit/main_form.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <exception>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "tools/common/qt_prompter.h"
#include "tools/common/window_support.h"

namespace zarv::tools::objedit {

namespace {

IDirect3D9* Direct3D = nullptr;
D3DPRESENT_PARAMETERS PresentParameters;

constexpr int TabsWidth = 280;

std::optional<TMouseButton> ToMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return TMouseButton::Left;
    case Qt::RightButton:
      return TMouseButton::Right;
    case Qt::MiddleButton:
      return TMouseButton::Middle;
    default:
      return std::nullopt;
  }
}

TMouseButtons ToMouseButtons(Qt::MouseButtons buttons) {
  return TMouseButtons{buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton),
                       buttons.testFlag(Qt::MiddleButton)};
}

TKeyModifiers ToKeyModifiers(Qt::KeyboardModifiers modifiers) {
  return TKeyModifiers{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
                       modifiers.testFlag(Qt::AltModifier)};
}

// Runs an event handler's body; nothing it throws leaves the handler. The error is shown,
// except for frames, which would show it again with every frame: they only log it.
template <typename Body>
void Guarded(const char* handler, Body body, bool showError = true) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    WriteLog(std::string(handler) + ": " + e.what(), LogLevel::Warning);
    if (showError) ShowMessageBox(PromptIcon::Error, EditorCaption, e.what());
  } catch (...) {
    WriteLog(std::string(handler) + ": unknown error", LogLevel::Warning);
  }
}

}  // namespace

Tform_objedit::Tform_objedit(std::string mainFolder, QWidget* parent)
    : QMainWindow(parent), MainFolder(std::move(mainFolder)) {
  setObjectName("form_objedit");
  setWindowTitle(EditorCaption);

  Panel1 = new D3DViewWidget();
  Panel1->setObjectName("Panel1");
  Panel1->setMouseTracking(true);
  // A frame when something changed, not one after another: an editor left alone stays idle.
  Panel1->SetContinuousFrames(false);
  Panel1->installEventFilter(this);
  CreateMenu();
  TrafficLightForm = std::make_unique<TForm_ampeledit>(
      Document, [this](std::unique_ptr<TEditCommand> command) { return ExecuteCommand(std::move(command)); });
  TrafficLightForm->PlaybackChanged = [this] { LightPlaybackChanged(); };
  CreateTabs();

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1, 1);
  layout->addWidget(PageControl1);
  setCentralWidget(central);

  OpenDialog1 = {"Open Scenery Object", "Scenery Objects (*.sco)|*.sco", "*.sco", "", ""};
  OpenDialog2 = {"Open Spline Template", "Splines (*.sli)|*.sli", "*.sli", "", ""};
  setAcceptDrops(true);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(TBlinkState::IntervalMilliseconds);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded("Timer1Timer", [this] { Timer1Timer(); }); });
  Timer1->start();
  RefreshUndoActions();
}

Tform_objedit::~Tform_objedit() {
  Panel1->SetRenderFrame(nullptr);
  // The traffic-light window outlives the members it reports to.
  TrafficLightForm->PlaybackChanged = nullptr;
}

void Tform_objedit::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");

  Object1 = MainMenu1->addMenu("Object");
  Object1->setObjectName("Object1");
  Load1 = Object1->addAction("Load...");
  Load1->setObjectName("Load1");
  Load1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  Object1->addSeparator();
  Save1 = Object1->addAction("Save");
  Save1->setObjectName("Save1");
  Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

  EditMenu = MainMenu1->addMenu("Edit");
  EditMenu->setObjectName("EditMenu");
  Undo1 = EditMenu->addAction("Undo");
  Undo1->setObjectName("Undo1");
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = EditMenu->addAction("Redo");
  Redo1->setObjectName("Redo1");
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

  TrafficLights1 = MainMenu1->addMenu("Traffic Lights");
  TrafficLights1->setObjectName("TrafficLights1");
  Edit18 = TrafficLights1->addAction("Edit");
  Edit18->setObjectName("Edit18");

  connect(Load1, &QAction::triggered, this, [this] { Guarded("Load1Click", [this] { Load1Click(); }); });
  connect(Save1, &QAction::triggered, this, [this] { Guarded("Save1Click", [this] { Save1Click(); }); });
  connect(Undo1, &QAction::triggered, this, [this] { Guarded("Undo1Click", [this] { Undo1Click(); }); });
  connect(Redo1, &QAction::triggered, this, [this] { Guarded("Redo1Click", [this] { Redo1Click(); }); });
  connect(Edit18, &QAction::triggered, this, [this] { Guarded("Edit18Click", [this] { Edit18Click(); }); });
}

void Tform_objedit::CreateTabs() {
  PageControl1 = new QTabWidget();
  PageControl1->setObjectName("PageControl1");
  PageControl1->setTabPosition(QTabWidget::West);
  PageControl1->setFixedWidth(TabsWidth);

  TabSheet1 = new QWidget();
  TabSheet1->setObjectName("TabSheet1");
  TabSheet2 = new QWidget();
  TabSheet2->setObjectName("TabSheet2");
  TabSheet3 = new QWidget();
  TabSheet3->setObjectName("TabSheet3");
  PageControl1->addTab(TabSheet1, "Path Edit");
  PageControl1->addTab(TabSheet2, "View");
  PageControl1->addTab(TabSheet3, "Spline Templates");

  view_zoom = new QSlider(Qt::Vertical, TabSheet2);
  view_zoom->setObjectName("view_zoom");
  view_zoom->setRange(ZoomMinimum, ZoomMaximum);
  view_zoom->setValue(ZoomStart);
  // The smallest distance at the top, as the slider was designed.
  view_zoom->setInvertedAppearance(true);
  view_zoom->setInvertedControls(true);
  CheckBox1 = new QCheckBox("True width of paths", TabSheet2);
  CheckBox1->setObjectName("CheckBox1");
  auto* viewLayout = new QVBoxLayout(TabSheet2);
  viewLayout->addWidget(view_zoom, 1, Qt::AlignHCenter);
  viewLayout->addWidget(CheckBox1);
  LightPlayControls = new TLightPlayControls(*TrafficLightForm, TabSheet2);
  viewLayout->addWidget(LightPlayControls);

  SplineTemplatesTab = new TTemplatesTab(
      Document, [this](std::unique_ptr<TEditCommand> command) { return ExecuteCommand(std::move(command)); },
      OpenDialog2, MainFolder, TabSheet3);
  SplineTemplatesTab->SelectionChanged = [this] {
    Blink.SelectionChanged();
    Panel1->RequestFrame();
  };
  auto* templatesLayout = new QVBoxLayout(TabSheet3);
  templatesLayout->setContentsMargins(0, 0, 0, 0);
  templatesLayout->addWidget(SplineTemplatesTab);

  // The zoom only ever follows the slider, so a change from code is as good as the user's.
  connect(view_zoom, &QSlider::valueChanged, this,
          [this] { Guarded("view_zoomChange", [this] { view_zoomChange(); }); });
  connect(CheckBox1, &QCheckBox::clicked, this,
          [this] { Guarded("CheckBox1Click", [this] { CheckBox1Click(); }); });
}

bool Tform_objedit::ExecuteCommand(std::unique_ptr<TEditCommand> command) {
  const TCommandOutcome outcome = UndoStack.Execute(std::move(command));
  ShowCommandError(outcome);
  DocumentChanged();
  return outcome.Done;
}

void Tform_objedit::DocumentChanged() {
  if (Document.HasObject()) Document.Changed(Assets ? Assets->TemplateList : FallbackTemplateList);
  RefreshFields();
  RefreshUndoActions();
  LightPlaybackChanged();
  Panel1->RequestFrame();
}

void Tform_objedit::RefreshFields() {
  SplineTemplatesTab->RefreshFields();
}

void Tform_objedit::LightPlaybackChanged() {
  if (Document.HasObject()) {
    ShowPlaybackInOverlay(TrafficLightForm->Playback, Document.Object->TrafficLights,
                          Document.Object->CrossingPaths, Document.PathDisplays, Overlay);
  } else {
    Overlay.StripColors.clear();
  }
  LightPlayControls->Refresh();
  LightPlayControls->setEnabled(Document.HasObject());
  Panel1->RequestFrame();
}

void Tform_objedit::ShowCommandError(const TCommandOutcome& outcome) {
  if (!outcome.Error.empty()) ShowMessageBox(PromptIcon::Error, EditorCaption, outcome.Error);
}

void Tform_objedit::RefreshUndoActions() {
  Undo1->setEnabled(UndoStack.CanUndo());
  Redo1->setEnabled(UndoStack.CanRedo());
  Undo1->setText(UndoStack.CanUndo() ? FromWin1252("Undo " + UndoStack.UndoText()) : QString("Undo"));
  Redo1->setText(UndoStack.CanRedo() ? FromWin1252("Redo " + UndoStack.RedoText()) : QString("Redo"));
}

void Tform_objedit::Undo1Click() {
  ShowCommandError(UndoStack.Undo());
  DocumentChanged();
}

void Tform_objedit::Redo1Click() {
  ShowCommandError(UndoStack.Redo());
  DocumentChanged();
}

void Tform_objedit::Load1Click() {
  // Opening a scenery object comes with the object's loader; until then there is nothing
  // to open into.
}

void Tform_objedit::OpenObjectFile(const std::string& fileName) {
  statusBar()->showMessage(
      FromWin1252("Opening \"" + fileName + "\" is not available yet: nothing was opened."));
}

void Tform_objedit::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrags(event);
}

void Tform_objedit::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = TakeDroppedFiles(event);
  Guarded("dropEvent", [&] {
    for (const std::string& file : files) OpenObjectFile(file);
  });
}

void Tform_objedit::Save1Click() {
  // Saving works on a loaded object; none can be loaded yet.
}

void Tform_objedit::Edit18Click() {
  if (!Document.HasObject()) return;
  if (ShowMessageBox(PromptIcon::Warning, EditorCaption, TrafficLightWarningText, PromptButtons::OkCancel) ==
      PromptAnswer::Cancel) {
    return;
  }
  TrafficLightForm->exec();
  DocumentChanged();
}

bool Tform_objedit::SaveDocument() {
  // Nothing can be saved without an object, so the user's edits stay in the window.
  return false;
}

void Tform_objedit::view_zoomChange() {
  View.SetZoom(view_zoom->value());
  Panel1->RequestFrame();
}

void Tform_objedit::CheckBox1Click() {
  // The path strips are rebuilt at their true width once there are paths to draw.
  Panel1->RequestFrame();
}

void Tform_objedit::Timer1Timer() {
  Blink.TimerTick();
  Panel1->RequestFrame();
}

bool Tform_objedit::FormCloseQuery() {
  return MayCloseWindow(Modified(), [this] { return SaveDocument(); });
}

bool Tform_objedit::FormActivate() {
  DecimalSeparator = '.';
  if (!SetCurrentDir(MainFolder)) {
    WriteLog("Main folder \"" + MainFolder + "\" not found", LogLevel::Warning);
    ShowMessageBox(PromptIcon::Warning, EditorCaption,
                   "The main folder \"" + MainFolder + "\" does not exist.");
  }
  if (!D3DDevice && !InitDirect3D(Panel1->Handle(), Panel1->width(), Panel1->height(), Direct3D, D3DDevice,
                                  PresentParameters)) {
    ShowMessageBox(PromptIcon::Error, EditorCaption, DeviceFailedText);
    return false;
  }
  PrepareEditorDevice();
  Assets = LoadEditorAssets(MainFolder);
  Panel1->SetRenderFrame([this] { RenderFrame(); });
  return true;
}

void Tform_objedit::RenderFrame() {
  Guarded(
      "RenderFrame",
      [this] {
        if (Assets) RenderFrameWithoutObject(View, *Assets, Panel1->width(), Panel1->height());
      },
      false);
}

void Tform_objedit::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Activated) return;
  Activated = true;
  bool started = false;
  Guarded("FormActivate", [&] { started = FormActivate(); });
  if (!started) {
    // The program cannot work without its device: it ends without the close question.
    CurrentPrompter().RequestQuit();
    QTimer::singleShot(0, this, [this] { hide(); });
  }
}

void Tform_objedit::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  Guarded("FormCloseQuery", [&] { mayClose = FormCloseQuery(); });
  if (mayClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool Tform_objedit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Panel1) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      Guarded("Panel1MouseMove", [&] { PanelMouseMove(static_cast<QMouseEvent&>(*event)); });
      return true;
    case QEvent::MouseButtonPress:
      Guarded("Panel1MouseDown", [&] { PanelMouseDown(static_cast<QMouseEvent&>(*event)); });
      return true;
    case QEvent::MouseButtonRelease:
      Guarded("Panel1MouseUp", [&] { PanelMouseUp(static_cast<QMouseEvent&>(*event)); });
      return true;
    default:
      return QMainWindow::eventFilter(watched, event);
  }
}

void Tform_objedit::PanelMouseMove(QMouseEvent& event) {
  const QPoint p = event.position().toPoint();
  const TViewCursor cursor = View.MouseMove(p.x(), p.y(), ToMouseButtons(event.buttons()));
  Panel1->setCursor(cursor == TViewCursor::Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (View.Camera.Turning()) Panel1->RequestFrame();
}

void Tform_objedit::PanelMouseDown(QMouseEvent& event) {
  const std::optional<TMouseButton> button = ToMouseButton(event.button());
  if (!button) return;
  const QPoint p = event.position().toPoint();
  // The left button edits paths on the first tab once there are paths to edit.
  View.MouseDown(*button, p.x(), p.y(), ToKeyModifiers(event.modifiers()));
  Panel1->RequestFrame();
}

void Tform_objedit::PanelMouseUp(QMouseEvent& event) {
  if (const std::optional<TMouseButton> button = ToMouseButton(event.button())) View.MouseUp(*button);
}

void StopEditorDevice() {
  MaterialManager.reset();
  TextureManager.reset();
  BumpTextureManager.reset();
  if (D3DDevice) {
    D3DDevice->Release();
    D3DDevice = nullptr;
  }
  if (Direct3D) {
    Direct3D->Release();
    Direct3D = nullptr;
  }
}

}  // namespace zarv::tools::objedit
