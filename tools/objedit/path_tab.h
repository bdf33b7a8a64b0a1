// The "Path Edit" tab: the fields of the selected crossing path, the buttons that create,
// delete and complete paths, and the list of near misses between path ends. It also takes
// the left button on the view while it shows (pick, snap, complete) and keeps the view's
// overlay of open ends, near misses and the Complete ghost up to date.
//
// The tab edits only through commands handed to its host, which runs them on the
// document's history; the tab follows the document's notices. Refreshing fills the controls
// with signals blocked and reacts only to user signals, so it never edits anything.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/editor_overlay.h"
#include "tools/objedit/core/editor_view.h"
#include "tools/objedit/core/near_miss_overlay.h"
#include "tools/objedit/core/path_tab_state.h"
#include "tools/objedit/field_change_marks.h"

namespace zarv::tools::objedit {

// What the tab works on and how it reaches the window; every pointer outlives the tab.
struct TPathTabHost {
  TEditorDocument* Document = nullptr;
  TEditorView* View = nullptr;
  TEditorOverlay* Overlay = nullptr;
  // Runs an edit on Document's history and shows its error. True when it was done.
  std::function<bool(std::unique_ptr<TEditCommand>)> ExecuteCommand;
  // Only the overlay or the status text changed: draw a frame and show the status text.
  std::function<void()> OverlayChanged;
};

class TPathTab : public QWidget {
 public:
  explicit TPathTab(TPathTabHost host, QWidget* parent = nullptr);

  QSpinBox* UpDown1;
  QLineEdit* Edit4;  // the number field of UpDown1
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit17;
  QLineEdit* Edit14;
  QLineEdit* Edit15;
  QLineEdit* Edit16;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QComboBox* ComboBox3;
  QComboBox* ComboBox4;
  QCheckBox* CheckBox2;
  QPushButton* Button2;  // "Create new Path"
  QPushButton* Button1;  // "Delete act. Path"
  QPushButton* Button6;  // "Complete to..."
  QListWidget* NearMissList;
  // Where the selected path meets paths it can collide with (junction safety check).
  QListWidget* ConflictPointList;

  // The selected path's values (or empty fields without one), the index range, the
  // complete button's caption, the near-miss list and the overlay's open ends.
  void RefreshFields();

  // Enter in a number field, leaving a changed one, or a user change of a box: stores every
  // field the user changed.
  void ApplyFields();
  // Enter in Edit17, or leaving it changed.
  void Edit17Enter();
  // Esc in a changed field: it shows the stored value again.
  void RestoreField(QLineEdit* field);
  // The field's text is not the stored value: changed and not yet applied (drawn tinted).
  bool FieldShowsChange(const QLineEdit* field) const;
  void Button2Click();
  void Button1Click();
  void Button6Click();
  // The arrows of UpDown1, or a number typed into Edit4.
  void UpDown1Change(int value);
  // A near miss chosen in the list: its path is selected and the camera looks at the gap.
  void NearMissListClick(int row);

  // The left button on the view (the window calls it only while this tab shows).
  void PanelLeftClick(const TPathPointer& pointer, const TKeyModifiers& modifiers);
  // The pointer moved over the view: the Complete ghost follows the hovered marker (only
  // while this tab shows, onPathTab). Calls OverlayChanged when the overlay changed.
  void PanelHover(const std::optional<size_t>& hoveredMarker, bool shift, bool onPathTab);

  const std::vector<TNearMissEntry>& NearMisses() const { return nearMisses_; }
  // The last Complete that failed, until the next click or selection, or until the
  // document changes under the tab.
  const std::string& Message() const { return message_; }

 private:
  QLineEdit* AddNumberField(const char* name);
  QComboBox* AddBox(const char* name, const std::vector<std::string>& items);
  void CreateControls();
  void ConnectControls();

  bool HasSelectedPath() const;
  const engine::TObjectPathInfo* SelectedPathInfo() const;
  std::optional<TPathNumberField> FieldOf(const QObject* field) const;
  // A field left or confirmed: the angle sets the length, every other field applies all.
  void FieldFinished(TPathNumberField field);
  // What the field shows for the selected path; none without a selection.
  std::optional<QString> StoredText(const QLineEdit& field) const;
  TPathFields FieldsFromControls() const;
  void ShowFields(const TPathFields& fields);
  void ClearFields();
  void RefreshIndex();
  void RefreshButtons();
  void RefreshNearMisses();
  void RefreshConflictPoints();
  void RefreshOverlay();
  // Runs the edit's command through the host and shows its error (a conversion text).
  void RunEdit(TPathEdit edit);
  void SelectPath(int path);
  // The document's notice: another object, an edit, undo or redo, or a selection.
  void DocumentChanged(const TDocumentChange& change);

  TPathTabHost host_;
  std::vector<QLineEdit*> numberFields_;  // in the order the store runs
  // Every number field with the field it is, Edit17 among them.
  std::vector<std::pair<QLineEdit*, TPathNumberField>> fieldIds_;
  // Tints the changed number fields, applies them on leaving and restores them on Esc.
  TFieldChangeMarks* changeMarks_ = nullptr;
  std::vector<TNearMissEntry> nearMisses_;
  std::optional<size_t> hoveredMarker_;
  bool shift_ = false;
  bool onPathTab_ = true;
  std::string message_;
  // While an apply runs, the refresh it causes keeps the typed text of a field that did not
  // reach the path (a bad number), so it can be mended; the others show the stored values.
  // The fields the user had changed when the running apply started: only they may keep their
  // text (a field that showed the old value, such as the angle, shows the new one).
  std::vector<const QLineEdit*> changedBeforeApply_;
  TDocumentSubscription documentSubscription_;
};

}  // namespace zarv::tools::objedit
