#include "tools/objedit/main_form.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "tools/common/qt_prompter.h"
#include "tools/common/report_boxes.h"
#include "tools/common/window_support.h"
#include "tools/objedit/core/object_warnings.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr int TabsWidth = 280;
// One notch of the wheel moves the camera by a tenth of its distance, and by one slider step
// at the least.
constexpr double WheelNotch = 120.0;
constexpr double WheelZoomFactor = 0.9;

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
    : QMainWindow(parent),
      MainFolder(std::move(mainFolder)),
      StartFolder(GetCurrentDir()),
      Document(MainFolder) {
  setObjectName("form_objedit");
  setWindowTitle(EditorCaption);

  Panel1 = new D3DViewWidget();
  Panel1->setObjectName("Panel1");
  Panel1->setMouseTracking(true);
  // A frame when something changed, not one after another: an editor left alone stays idle.
  Panel1->SetContinuousFrames(false);
  Panel1->installEventFilter(this);
  CreateMenu();
  // Templates are built with the list of the first activation, once there is one.
  Document.UseTemplateList([this] { return Assets ? &Assets->TemplateList : nullptr; });
  // First among the listeners: a new object clears the overlay before the tabs draw into it.
  documentSubscription_ =
      Document.Listen([this](const TDocumentChange& change) { ShowDocumentChange(change); });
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
  RefreshBlinkTimer();
  RefreshUndoActions();
  RefreshCaption();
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
  Object1->addSeparator();
  Quit1 = Object1->addAction("Quit");
  Quit1->setObjectName("Quit1");
  Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  EditMenu = MainMenu1->addMenu("Edit");
  EditMenu->setObjectName("EditMenu");
  Undo1 = EditMenu->addAction("Undo");
  Undo1->setObjectName("Undo1");
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = EditMenu->addAction("Redo");
  Redo1->setObjectName("Redo1");
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  EditMenu->addSeparator();
  Deselect1 = EditMenu->addAction("Deselect");
  Deselect1->setObjectName("Deselect1");
  Deselect1->setShortcut(QKeySequence(Qt::Key_Escape));

  TrafficLights1 = MainMenu1->addMenu("Traffic Lights");
  TrafficLights1->setObjectName("TrafficLights1");
  Edit18 = TrafficLights1->addAction("Edit");
  Edit18->setObjectName("Edit18");

  connect(Load1, &QAction::triggered, this, [this] { Guarded("Load1Click", [this] { Load1Click(); }); });
  connect(Save1, &QAction::triggered, this, [this] { Guarded("Save1Click", [this] { Save1Click(); }); });
  // Closing asks what closing the window asks.
  connect(Quit1, &QAction::triggered, this, [this] { close(); });
  connect(Deselect1, &QAction::triggered, this,
          [this] { Guarded("Deselect1Click", [this] { Deselect1Click(); }); });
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

  PathTab = new TPathTab(MakePathTabHost(), TabSheet1);
  auto* pathLayout = new QVBoxLayout(TabSheet1);
  pathLayout->addWidget(PathTab);

  view_zoom = new QSlider(Qt::Vertical, TabSheet2);
  view_zoom->setObjectName("view_zoom");
  view_zoom->setRange(ZoomMinimum, ZoomMaximum);
  view_zoom->setValue(ZoomStart);
  // The smallest distance at the top, as the slider was designed.
  view_zoom->setInvertedAppearance(true);
  view_zoom->setInvertedControls(true);
  view_zoom->setToolTip("Distance of the camera from its target; the mouse wheel on the view moves it too");
  ZoomLabel = new QLabel("Zoom (near at the top):", TabSheet2);
  ZoomLabel->setObjectName("ZoomLabel");
  ZoomLabel->setBuddy(view_zoom);
  CheckBox1 = new QCheckBox("True width of paths", TabSheet2);
  CheckBox1->setObjectName("CheckBox1");
  auto* viewLayout = new QVBoxLayout(TabSheet2);
  viewLayout->addWidget(ZoomLabel, 0, Qt::AlignHCenter);
  viewLayout->addWidget(view_zoom, 1, Qt::AlignHCenter);
  viewLayout->addWidget(CheckBox1);
  LightPlayControls = new TLightPlayControls(*TrafficLightForm, TabSheet2);
  viewLayout->addWidget(LightPlayControls);

  SplineTemplatesTab = new TTemplatesTab(
      Document, [this](std::unique_ptr<TEditCommand> command) { return ExecuteCommand(std::move(command)); },
      OpenDialog2, MainFolder, TabSheet3);
  auto* templatesLayout = new QVBoxLayout(TabSheet3);
  templatesLayout->setContentsMargins(0, 0, 0, 0);
  templatesLayout->addWidget(SplineTemplatesTab);

  // The zoom only ever follows the slider, so a change from code is as good as the user's.
  connect(view_zoom, &QSlider::valueChanged, this,
          [this] { Guarded("view_zoomChange", [this] { view_zoomChange(); }); });
  // The selected item blinks only while its tab shows.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    RefreshBlinkTimer();
    Panel1->RequestFrame();
  });
  connect(CheckBox1, &QCheckBox::clicked, this,
          [this] { Guarded("CheckBox1Click", [this] { CheckBox1Click(); }); });
  HandUndoKeysToTheMenu();
}

void Tform_objedit::HandUndoKeysToTheMenu() {
  // A field keeps Ctrl+Z for its own text otherwise: right after Enter it would show the old
  // number again while the object keeps the new one.
  for (QLineEdit* field : PageControl1->findChildren<QLineEdit*>()) field->installEventFilter(this);
  for (QAbstractSpinBox* upDown : PageControl1->findChildren<QAbstractSpinBox*>())
    upDown->installEventFilter(this);
}

bool Tform_objedit::IsEnabledUndoKey(const QEvent& event) const {
  if (event.type() != QEvent::ShortcutOverride) return false;
  const QKeySequence pressed(static_cast<const QKeyEvent&>(event).keyCombination());
  for (const QAction* action : {Undo1, Redo1}) {
    if (action->isEnabled() && action->shortcuts().contains(pressed)) return true;
  }
  return false;
}

bool Tform_objedit::ExecuteCommand(std::unique_ptr<TEditCommand> command) {
  const TCommandOutcome outcome = Document.Execute(std::move(command));
  ShowCommandError(outcome);
  return outcome.Done;
}

TPathTabHost Tform_objedit::MakePathTabHost() {
  TPathTabHost host;
  host.Document = &Document;
  host.View = &View;
  host.Overlay = &Overlay;
  host.ExecuteCommand = [this](std::unique_ptr<TEditCommand> command) {
    return ExecuteCommand(std::move(command));
  };
  host.OverlayChanged = [this] {
    RefreshStatus();
    Panel1->RequestFrame();
  };
  return host;
}

void Tform_objedit::ShowDocumentChange(const TDocumentChange& change) {
  if (change.Object) Overlay.Clear();
  if (change.Selection) Blink.SelectionChanged();
  const bool onlySelection = change == TDocumentChange{.Selection = true};
  if (!onlySelection) {
    // From the analysis cached for this revision: an edit computes it once, frames never.
    ShowConflictPoints(Document.SignalPlan(), Overlay);
    RefreshUndoActions();
    RefreshCaption();
    RefreshStatus();
  }
  RefreshBlinkTimer();
  if (onlySelection) {
    Panel1->RequestFrame();
  } else {
    LightPlaybackChanged();
  }
}

void Tform_objedit::RefreshFields() {
  // The view tab has no fields of its own.
  if (PathTab) PathTab->RefreshFields();
  if (SplineTemplatesTab) SplineTemplatesTab->RefreshFields();
}

void Tform_objedit::LightPlaybackChanged() {
  if (Document.HasObject()) {
    ShowPlaybackInOverlay(TrafficLightForm->Playback, Document.Object->TrafficLights,
                          Document.Object->CrossingPaths, Document.PathDisplays, Overlay);
  } else {
    Overlay.StripColors.clear();
  }
  Overlay.Animating = TrafficLightForm->Playback.Playing();
  if (LightPlayControls) {
    LightPlayControls->Refresh();
    LightPlayControls->setEnabled(Document.HasObject());
  }
  Panel1->RequestFrame();
}

void Tform_objedit::ShowCommandError(const TCommandOutcome& outcome) {
  if (!outcome.Error.empty()) ShowMessageBox(PromptIcon::Error, EditorCaption, outcome.Error);
}

void Tform_objedit::RefreshUndoActions() {
  const TUndoStack& stack = Document.UndoStack;
  Undo1->setEnabled(stack.CanUndo());
  Redo1->setEnabled(stack.CanRedo());
  Undo1->setText(stack.CanUndo() ? FromWin1252("Undo " + stack.UndoText()) : QString("Undo"));
  Redo1->setText(stack.CanRedo() ? FromWin1252("Redo " + stack.RedoText()) : QString("Redo"));
  // Saving and the traffic lights work on a loaded object only.
  Save1->setEnabled(Document.HasObject());
  Edit18->setEnabled(Document.HasObject());
}

void Tform_objedit::RefreshCaption() {
  if (!Document.HasObject()) {
    setWindowTitle(EditorCaption);
    setWindowModified(false);
    return;
  }
  // "[*]" is where Qt shows the modified mark.
  setWindowTitle(FromWin1252(std::string(EditorCaption) + " - " + ExtractFileName(Document.FileName)) +
                 "[*]");
  setWindowModified(Modified());
}

void Tform_objedit::RefreshStatus() {
  std::string text = Overlay.StatusText;
  std::vector<std::string> warnings;
  if (text.empty() && Document.HasObject()) {
    // Follows every edit: a warning goes once its cause is mended.
    warnings = ObjectWarnings(*Document.Object);
    text =
        SystemSpelling(Document.FileName) + (Modified() ? " (modified)" : "") + WarningsStatusText(warnings);
  }
  statusBar()->showMessage(FromWin1252(text));
  // A long list does not fit the line: the tip shows each warning on a line of its own.
  std::string tip;
  for (const std::string& warning : warnings) tip += (tip.empty() ? "" : "\n") + warning;
  statusBar()->setToolTip(FromWin1252(tip));
}

void Tform_objedit::Undo1Click() {
  ShowCommandError(Document.Undo());
}

void Tform_objedit::Redo1Click() {
  ShowCommandError(Document.Redo());
}

void Tform_objedit::Deselect1Click() {
  if (!Document.HasObject()) return;
  Document.ClearSelection();
}

void Tform_objedit::Load1Click() {
  // Without the device (first activation failed) there is nothing to open into.
  if (!Assets) return;
  if (!MayReplaceDocument(Modified(), [this] { return SaveDocument(); })) return;
  if (!CheckSceneryObjectsFolder(MainFolder)) return;
  FileDialogRequest request = OpenDialog1;
  if (request.InitialDir.empty()) request.InitialDir = LastObjectFolder.Folder();
  if (request.InitialDir.empty())
    request.InitialDir = IncludeTrailingBackslash(MainFolder) + SceneryObjectsFolder;
  const std::optional<std::string> fileName = CurrentPrompter().OpenFile(request);
  if (!fileName || fileName->empty()) return;
  // A name the dialog gives relative means the main folder, the editor's folder.
  OpenObject(Document.Content.Folders.InMainFolder(*fileName));
}

void Tform_objedit::OpenObject(const std::string& fileName) {
  LastObjectFolder.RememberFileFolder(fileName);
  // The windows follow the new object through the document's notice.
  const bool loaded = Document.Load(fileName, Assets->TemplateList);
  if (!loaded) {
    // The log is off unless asked for, so the user learns here that something is missing.
    ShowMessageBox(PromptIcon::Warning, EditorCaption, ObjectLoadedInPartText(fileName));
  }
}

void Tform_objedit::OpenObjectFile(const std::string& fileName) {
  if (!Assets) {
    statusBar()->showMessage(
        FromWin1252("\"" + fileName + "\" was not opened: the view could not be started."));
    return;
  }
  std::string name = fileName;
  const std::filesystem::path osName(ToOsPath(fileName));
  if (osName.is_relative() && !StartFolder.empty()) {
    name = FromOsPath((std::filesystem::path(ToOsPath(StartFolder)) / osName).lexically_normal().string());
  }
  if (!MayReplaceDocument(Modified(), [this] { return SaveDocument(); })) return;
  OpenObject(name);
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
  SaveDocument();
}

void Tform_objedit::Edit18Click() {
  // The traffic-light window needs a loaded object.
  if (!Document.HasObject()) return;
  if (ShowMessageBox(PromptIcon::Warning, EditorCaption, TrafficLightWarningText, PromptButtons::OkCancel) ==
      PromptAnswer::Cancel) {
    return;
  }
  TrafficLightForm->exec();
}

bool Tform_objedit::SaveDocument() {
  // Without an object nothing can be saved, so any edits stay in the window.
  return SaveDocumentAndReport(Document, CurrentLocalTime);
}

void Tform_objedit::view_zoomChange() {
  View.SetZoom(view_zoom->value());
  Panel1->RequestFrame();
}

void Tform_objedit::PanelWheel(int angleDelta) {
  if (angleDelta == 0) return;
  const int position = view_zoom->value();
  const double scaled = position * std::pow(WheelZoomFactor, angleDelta / WheelNotch);
  int next = static_cast<int>(std::lround(scaled));
  // However close the camera is, each notch moves it.
  if (next == position) next += angleDelta > 0 ? -1 : 1;
  view_zoom->setValue(std::clamp(next, view_zoom->minimum(), view_zoom->maximum()));
}

void Tform_objedit::CheckBox1Click() {
  Document.TrueWidth = CheckBox1->isChecked();
  Document.RebuildPathDisplays();
  Panel1->RequestFrame();
}

void Tform_objedit::Timer1Timer() {
  Blink.TimerTick();
  // A frame costs a software renderer tens of milliseconds at full screen: only when the
  // blink changes what is seen.
  if (BlinkShows()) Panel1->RequestFrame();
}

void Tform_objedit::RefreshBlinkTimer() {
  if (!Timer1) return;
  if (BlinkShows() == Timer1->isActive()) return;
  if (BlinkShows()) {
    Timer1->start();
  } else {
    Timer1->stop();
  }
}

bool Tform_objedit::BlinkShows() const {
  if (!Document.HasObject()) return false;
  const int tab = PageControl1->currentIndex();
  return (tab == PathEditTab && Document.SelectedPath >= 0) ||
         (tab == TemplatesTab && Document.SelectedTemplate >= 0);
}

bool Tform_objedit::FormCloseQuery() {
  return MayCloseWindow(Modified(), [this] { return SaveDocument(); });
}

bool Tform_objedit::FormActivate() {
  // Spline templates are read and written relative to the document's main folder, which
  // the window made it with; the content's names are looked up there, whatever the working
  // folder.
  if (!DirectoryExists(MainFolder)) {
    WriteLog("Main folder \"" + MainFolder + "\" not found", LogLevel::Warning);
    ShowMessageBox(PromptIcon::Warning, EditorCaption,
                   "The main folder \"" + MainFolder + "\" does not exist.");
  }
  TRenderContext& context = Device.Context;
  if (!context.D3DDevice && !InitDirect3D(Panel1->Handle(), Panel1->width(), Panel1->height(),
                                          Device.Direct3D, context.D3DDevice, Device.PresentParameters)) {
    ShowMessageBox(PromptIcon::Error, EditorCaption, DeviceFailedText);
    return false;
  }
  context.ContentFolders = &Document.Content.Folders;
  PrepareEditorDevice(context);
  Assets = LoadEditorAssets(context, MainFolder, InstalledDataFolder(RunningProgramFolder()));
  Assets->TemplateList.Content = &Document.Content;
  if (!Assets->InstalledNote.empty()) statusBar()->showMessage(FromWin1252(Assets->InstalledNote));
  Panel1->SetRenderFrame([this] { RenderFrame(); });
  return true;
}

void Tform_objedit::RenderFrame() {
  Guarded(
      "RenderFrame",
      [this] {
        if (!Assets) return;
        const TFrameRequest request{Panel1->width(), Panel1->height(), PageControl1->currentIndex(),
                                    Blink.BlinkOn};
        RenderEditorFrame(RenderCache, Document, Overlay, View, *Assets, request);
        // Frame after frame only while something moves; otherwise when something changes.
        if (Overlay.Animating != ContinuousFrames) {
          ContinuousFrames = Overlay.Animating;
          Panel1->SetContinuousFrames(ContinuousFrames);
        }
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
  if (watched != Panel1) {
    if (!IsEnabledUndoKey(*event)) return QMainWindow::eventFilter(watched, event);
    // Not taken by the field: the shortcut of Undo1 or Redo1 runs.
    event->ignore();
    return true;
  }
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
    case QEvent::Wheel:
      Guarded("Panel1MouseWheel", [&] { PanelWheel(static_cast<QWheelEvent&>(*event).angleDelta().y()); });
      return true;
    default:
      return QMainWindow::eventFilter(watched, event);
  }
}

void Tform_objedit::PanelMouseMove(QMouseEvent& event) {
  const QPoint p = event.position().toPoint();
  const TViewCursor cursor = View.MouseMove(p.x(), p.y(), ToMouseButtons(event.buttons()));
  Panel1->setCursor(cursor == TViewCursor::Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (PathTab) {
    const std::optional<size_t> hovered =
        View.HoveredMarkers.empty() ? std::nullopt : std::optional<size_t>(View.HoveredMarkers.front());
    PathTab->PanelHover(hovered, event.modifiers().testFlag(Qt::ShiftModifier),
                        PageControl1->currentIndex() == 0);
  }
  if (View.Camera.Turning()) Panel1->RequestFrame();
}

void Tform_objedit::PanelMouseDown(QMouseEvent& event) {
  const std::optional<TMouseButton> button = ToMouseButton(event.button());
  if (!button) return;
  const QPoint p = event.position().toPoint();
  View.MouseDown(*button, p.x(), p.y(), ToKeyModifiers(event.modifiers()));
  // The left button edits paths on the first tab; it does nothing on the others.
  if (*button == TMouseButton::Left && PageControl1->currentIndex() == 0 && PathTab) {
    const std::optional<size_t> hovered =
        View.HoveredMarkers.empty() ? std::nullopt : std::optional<size_t>(View.HoveredMarkers.front());
    PathTab->PanelLeftClick(TPathPointer{hovered, View.PickRay}, ToKeyModifiers(event.modifiers()));
  }
  Panel1->RequestFrame();
}

void Tform_objedit::PanelMouseUp(QMouseEvent& event) {
  if (const std::optional<TMouseButton> button = ToMouseButton(event.button())) View.MouseUp(*button);
}

}  // namespace zarv::tools::objedit
