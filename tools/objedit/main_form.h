// The junction editor's main window: the 3D view on the left, the tabs on the right, the
// object menu and the undo entries. The window only forwards events to the editor core and
// shows its state; every edit runs as a command on the core's undo stack.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/ui/prompt.h"
#include "tools/common/d3d_view_widget.h"
#include "tools/common/window_support.h"
#include "tools/objedit/core/document_prompts.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/editor_frame.h"
#include "tools/objedit/core/editor_overlay.h"
#include "tools/objedit/core/editor_render.h"
#include "tools/objedit/core/editor_view.h"
#include "tools/objedit/core/undo_stack.h"
#include "tools/objedit/path_tab.h"
#include "tools/objedit/templates_tab.h"
#include "tools/objedit/traffic_light_form.h"

namespace zarv::tools::objedit {

constexpr const char* DeviceFailedText = "Achtung: DirectX-Interface konnte nicht initialisiert werden!";

class Tform_objedit : public QMainWindow {
 public:
  // mainFolder: the content path the editor works in (see ChooseMainFolder).
  explicit Tform_objedit(std::string mainFolder, QWidget* parent = nullptr);
  ~Tform_objedit() override;

  QMenuBar* MainMenu1;
  QMenu* Object1;
  QAction* Load1;
  QAction* Save1;
  QAction* Quit1;
  QMenu* EditMenu;
  QAction* Undo1;
  QAction* Redo1;
  QAction* Deselect1;  // Esc
  QMenu* TrafficLights1;
  QAction* Edit18;
  D3DViewWidget* Panel1;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Path Edit"
  QWidget* TabSheet2;  // "View"
  QWidget* TabSheet3;  // "Spline Templates"
  QSlider* view_zoom;
  QLabel* ZoomLabel;
  QCheckBox* CheckBox1;
  platform::FileDialogRequest OpenDialog1;
  platform::FileDialogRequest OpenDialog2;
  // "Load..." starts where the last object was opened, at first in "Sceneryobjects".
  TLastFolder LastObjectFolder{ObjEditSettingsName, LastObjectFolderKey};
  QTimer* Timer1 = nullptr;

  std::string MainFolder;
  // Where the program was started: relative names on the command line mean this folder.
  std::string StartFolder;
  // The window's device: declared before everything that draws on it, so it goes last.
  TEditorDevice Device;
  // Declared before the document: the document's template segments refer to definitions
  // in Assets->TemplateList, so it goes first.
  std::unique_ptr<TEditorAssets> Assets;  // after the first activation
  TEditorDocument Document;
  TEditorOverlay Overlay;
  TEditorRenderCache RenderCache;
  TPathTab* PathTab = nullptr;  // in TabSheet1, owned by it
  // The traffic-light window, created hidden and shown by Edit18: a window of its own
  // (centred on the screen, its designer names apart from this window's), declared after
  // Document, which it edits, so it goes first. The view's "Play" and the templates tab are
  // Qt children of this window.
  std::unique_ptr<TForm_ampeledit> TrafficLightForm;
  TLightPlayControls* LightPlayControls = nullptr;
  TTemplatesTab* SplineTemplatesTab = nullptr;
  TEditorView View;
  TBlinkState Blink;
  bool Activated = false;
  bool ContinuousFrames = false;

  bool Modified() const { return Document.Modified(); }
  // Runs an edit on the document's history; its error, if any, is shown. True when it was
  // done. The windows follow through the document's notice.
  bool ExecuteCommand(std::unique_ptr<TEditCommand> command);
  // Fills the fields of the tabs from the document and its selections (the tabs do it
  // themselves on every notice of the document). Never edits anything.
  void RefreshFields();
  // The traffic-light playback moved: the view colours the paths by their lights.
  void LightPlaybackChanged();

  void Load1Click();
  void Save1Click();
  void Edit18Click();
  void Undo1Click();
  void Redo1Click();
  // Esc: nothing is selected (no edit, nothing blinks).
  void Deselect1Click();
  void view_zoomChange();
  // The mouse wheel on the view moves the zoom slider: forward brings the camera closer.
  void PanelWheel(int angleDelta);
  void CheckBox1Click();
  void Timer1Timer();
  // The blink timer runs only while the blink shows (BlinkShows): an idle window without a
  // selection draws nothing and wakes for nothing.
  void RefreshBlinkTimer();
  // Whether the blink changes the picture: a selected path on the path tab or a selected
  // template on the templates tab. The timer draws a frame only then.
  bool BlinkShows() const;
  // The once-only start-up of the first activation; false when the device could not be
  // made (the window then closes).
  bool FormActivate();
  // Asks what the close rules ask; true when the window may close.
  bool FormCloseQuery();
  void RenderFrame();
  // A scenery object named on the command line or dropped on the window: opened as "Load..."
  // opens the chosen file, after the same question when there are unsaved edits. A
  // relative name means the folder the program was started in.
  void OpenObjectFile(const std::string& fileName);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMenu();
  void CreateTabs();
  // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in the tabs' fields undo and redo edits of the object
  // (while there is one to undo or redo), not the typing in the field.
  void HandUndoKeysToTheMenu();
  bool IsEnabledUndoKey(const QEvent& event) const;
  void RefreshUndoActions();
  void RefreshCaption();
  void RefreshStatus();
  void ShowCommandError(const TCommandOutcome& outcome);
  // The document's notice: after an edit, undo, redo, load or save the conflict marks, the
  // menu entries, the caption and the status line follow and a frame is asked for; after a
  // selection the blink starts again.
  void ShowDocumentChange(const TDocumentChange& change);
  bool SaveDocument();
  // Replaces the document by the object in fileName (a content path); tells the user when
  // it could be read only in part.
  void OpenObject(const std::string& fileName);
  void PanelMouseMove(QMouseEvent& event);
  void PanelMouseDown(QMouseEvent& event);
  void PanelMouseUp(QMouseEvent& event);
  TPathTabHost MakePathTabHost();

  // Declared last: it ends before anything the window's listener touches.
  TDocumentSubscription documentSubscription_;
};

}  // namespace zarv::tools::objedit
