/*
 * The path tab of the junction editor: it shows the selected crossing path of the host's document
 * in number fields, choice boxes and a checkbox, and it turns the user's input into edit commands.
 * A document notice runs DocumentChanged, then RefreshFields, which fills the index, buttons,
 * fields, near-miss and conflict lists and the overlay, then calls the host's OverlayChanged. An
 * Enter, a box choice or a click runs ApplyFields or Edit17Enter, which build an edit with the
 * Make...Edit helpers and pass it through RunEdit to the host's ExecuteCommand; that command's
 * notice refreshes the tab again. The change marks compare each field with its stored text, and
 * changedBeforeApply_ with an apply scope lets a refresh keep typed text that did not reach the
 * path. Clicks and hovering on the 3D view arrive through PanelLeftClick and PanelHover, which
 * drive the complete preview, and every connected slot runs inside Guarded.
 */
#include "tools/objedit/path_tab.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "engine/foundation/log.h"
#include "tools/common/qt_prompter.h"
#include "tools/objedit/core/document_prompts.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The spin box shows this as its special value text at its minimum of -1, which RefreshIndex uses
// for "no path selected".
constexpr const char* NoSelectionText = "-";

// Runs a slot's body; nothing it throws leaves the slot.
template <typename Body>
void Guarded(const char* handler, Body body) noexcept {
  // A std::exception is logged with the handler's name and shown in a message box; anything else
  // is only logged. Nothing thrown by an edit gets past the slot into Qt's event loop.
  try {
    body();
  } catch (const std::exception& e) {
    WriteLog(std::string(handler) + ": " + e.what(), LogLevel::Warning);
    ShowMessageBox(PromptIcon::Error, EditorCaption, e.what());
  } catch (...) {
    WriteLog(std::string(handler) + ": unknown error", LogLevel::Warning);
  }
}

// Puts the label in column 0 of the given row; the caller adds the control to column 1 and
// advances the row itself.
QLabel* AddLabel(QGridLayout* grid, int row, const char* name, const char* text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  grid->addWidget(label, row, 0);
  return label;
}

// Items are converted from Win-1252, and the box is cleared and refilled only when the list of
// texts differs. An unchanged list therefore keeps its current index, which clearing would drop.
void SetBoxItems(QComboBox* box, const std::vector<std::string>& items) {
  QStringList texts;
  for (const std::string& item : items) texts.push_back(FromWin1252(item));
  QStringList current;
  for (int i = 0; i < box->count(); ++i) current.push_back(box->itemText(i));
  if (current == texts) return;
  box->clear();
  box->addItems(texts);
}

// The light names in the order of object.TrafficLights.Lights, passed to PathToFields for the
// items of the traffic-light box.
std::vector<std::string> TrafficLightNames(const TComplMapObj& object) {
  std::vector<std::string> names;
  for (const TAmpel& light : object.TrafficLights.Lights) names.push_back(light.Name);
  return names;
}

}  // namespace

TPathTab::TPathTab(TPathTabHost host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
  setObjectName("PathTab");
  // The marks read a field's stored text through StoredText, and a finished field takes the same
  // path as Enter. A widget that is not in fieldIds_ is ignored.
  changeMarks_ = new TFieldChangeMarks([this](const QLineEdit& field) { return StoredText(field); },
                                       [this](QLineEdit& field) {
                                         if (const std::optional<TPathNumberField> id = FieldOf(&field))
                                           FieldFinished(*id);
                                       },
                                       this);
  CreateControls();
  ConnectControls();
  RefreshFields();
  // Listening starts last, because DocumentChanged touches the controls and the change marks made
  // above.
  documentSubscription_ =
      host_.Document->Listen([this](const TDocumentChange& change) { DocumentChanged(change); });
}

// Every notice other than a save alone clears the failure message and refreshes the whole tab.
void TPathTab::DocumentChanged(const TDocumentChange& change) {
  // A save changes nothing the tab shows; refreshing would drop text typed meanwhile.
  if (change == TDocumentChange{.History = true}) return;
  // The reason of the last failed Complete no longer applies.
  message_.clear();
  RefreshFields();
}

// The field is made without a parent; CreateControls places it in the grid, which gives it to the
// tab.
QLineEdit* TPathTab::AddNumberField(const char* name) {
  auto* field = new QLineEdit();
  field->setObjectName(name);
  return field;
}

QComboBox* TPathTab::AddBox(const char* name, const std::vector<std::string>& items) {
  auto* box = new QComboBox();
  box->setObjectName(name);
  SetBoxItems(box, items);
  return box;
}

// Grid rows in order: the index, a heading for the start position, ten number rows, four box rows
// and the checkbox across both columns. The buttons and the two lists are stacked below, and each
// list gets stretch 1, so they share the spare height.
void TPathTab::CreateControls() {
  auto* grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  int row = 0;

  UpDown1 = new QSpinBox();
  UpDown1->setObjectName("UpDown1");
  // A typed number counts on Enter, not with every digit.
  UpDown1->setKeyboardTracking(false);
  // The spin box's own line edit, so FieldsFromControls can read the index as text. It is not in
  // fieldIds_, so it has no change mark and no Enter handler.
  Edit4 = UpDown1->findChild<QLineEdit*>();
  Edit4->setObjectName("Edit4");
  AddLabel(grid, row, "Label4", "Index:");
  grid->addWidget(UpDown1, row++, 1);

  AddLabel(grid, row++, "Label1", "Start Position:");
  // Each row names its label, the label text, the field's object name and the member it fills; the
  // order of the entries is the order of the grid rows.
  const struct {
    const char* LabelName;
    const char* Label;
    const char* Field;
    QLineEdit** Target;
  } numberRows[] = {
      {"Label2", "x:", "Edit1", &Edit1},
      {"Label3", "y:", "Edit2", &Edit2},
      {"Label5", "z:", "Edit3", &Edit3},
      {"Label6", "Start Hdg:", "Edit5", &Edit5},
      {"Label7", "Length:", "Edit6", &Edit6},
      {"Label8", "Radius:", "Edit7", &Edit7},
      {"Label18", "Angle:", "Edit17", &Edit17},
      {"Label14", "Width:", "Edit14", &Edit14},
      {"Label15", "Grad. Strt.:", "Edit15", &Edit15},
      {"Label16", "Grad. End:", "Edit16", &Edit16},
  };
  for (const auto& numberRow : numberRows) {
    *numberRow.Target = AddNumberField(numberRow.Field);
    AddLabel(grid, row, numberRow.LabelName, numberRow.Label);
    grid->addWidget(*numberRow.Target, row++, 1);
  }
  // numberFields_ leaves out Edit17, which ClearFields clears separately. fieldIds_ holds all ten
  // fields, and FieldFinished sends Edit17 to Edit17Enter instead of ApplyFields.
  numberFields_ = {Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit14, Edit15, Edit16};
  fieldIds_ = {{Edit1, TPathNumberField::X},           {Edit2, TPathNumberField::Y},
               {Edit3, TPathNumberField::Z},           {Edit5, TPathNumberField::Heading},
               {Edit6, TPathNumberField::Length},      {Edit7, TPathNumberField::Radius},
               {Edit17, TPathNumberField::Angle},      {Edit14, TPathNumberField::Width},
               {Edit15, TPathNumberField::GradeStart}, {Edit16, TPathNumberField::GradeEnd}};

  // ComboBox4 has no fixed item list (nullptr): it starts empty and gets its light names from
  // ShowFields.
  const struct {
    const char* LabelName;
    const char* Label;
    const char* Box;
    const std::vector<std::string>* Items;
    QComboBox** Target;
  } boxRows[] = {
      {"Label9", "Type:", "ComboBox1", &PathTypeItems, &ComboBox1},
      {"Label10", "Direction:", "ComboBox2", &PathDirectionItems, &ComboBox2},
      {"Label11", "Blinker:", "ComboBox3", &BlinkerItems, &ComboBox3},
      {"Label12", "Traffic Lgts:", "ComboBox4", nullptr, &ComboBox4},
  };
  for (const auto& boxRow : boxRows) {
    *boxRow.Target = AddBox(boxRow.Box, boxRow.Items ? *boxRow.Items : std::vector<std::string>{});
    AddLabel(grid, row, boxRow.LabelName, boxRow.Label);
    grid->addWidget(*boxRow.Target, row++, 1);
  }
  // Until a path is shown, the traffic-light box holds only the "no light" entry.
  SetBoxItems(ComboBox4, {NoTrafficLightItem});

  CheckBox2 = new QCheckBox("Parallel Crossing Problem");
  CheckBox2->setObjectName("CheckBox2");
  grid->addWidget(CheckBox2, row++, 0, 1, 2);

  Button2 = new QPushButton("Create new Path");
  Button2->setObjectName("Button2");
  Button1 = new QPushButton("Delete act. Path");
  Button1->setObjectName("Button1");
  Button6 = new QPushButton("Complete to...");
  Button6->setObjectName("Button6");

  auto* nearMissLabel = new QLabel("Near misses:");
  nearMissLabel->setObjectName("NearMissLabel");
  NearMissList = new QListWidget();
  NearMissList->setObjectName("NearMissList");
  NearMissList->setWordWrap(true);
  NearMissList->setToolTip("Path ends that almost meet. Choose one to select its path and look at the gap.");

  auto* conflictPointLabel = new QLabel("Conflict points of the path:");
  conflictPointLabel->setObjectName("ConflictPointLabel");
  ConflictPointList = new QListWidget();
  ConflictPointList->setObjectName("ConflictPointList");
  ConflictPointList->setWordWrap(true);
  ConflictPointList->setToolTip(
      "Where the selected path meets a path it can collide with; the view marks them red where both are "
      "green "
      "together, amber where the time between their greens is too short.");

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Button2);
  layout->addWidget(Button1);
  layout->addWidget(Button6);
  layout->addWidget(nearMissLabel);
  layout->addWidget(NearMissList, 1);
  layout->addWidget(conflictPointLabel);
  layout->addWidget(ConflictPointList, 1);
}

void TPathTab::ConnectControls() {
  // Only signals the user causes: refreshing sets texts and boxes without editing.
  for (const auto& [field, id] : fieldIds_) {
    // Enter in any field finishes that field, and Watch hands the field to the change marks, whose
    // finish callback from the constructor does the same.
    connect(field, &QLineEdit::returnPressed, this,
            [this, id] { Guarded("PathFieldEnter", [this, id] { FieldFinished(id); }); });
    changeMarks_->Watch(field);
  }
  for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
    // activated fires only for a choice the user makes, never for setCurrentIndex in ShowFields.
    connect(box, &QComboBox::activated, this,
            [this] { Guarded("PathBoxChange", [this] { ApplyFields(); }); });
  }
  connect(CheckBox2, &QCheckBox::clicked, this,
          [this] { Guarded("CheckBox2Click", [this] { ApplyFields(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { Guarded("Button2Click", [this] { Button2Click(); }); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { Guarded("Button1Click", [this] { Button1Click(); }); });
  connect(Button6, &QPushButton::clicked, this,
          [this] { Guarded("Button6Click", [this] { Button6Click(); }); });
  // Refreshing sets the value with signals blocked, so a change here is the user's.
  connect(UpDown1, &QSpinBox::valueChanged, this,
          [this](int value) { Guarded("UpDown1Change", [this, value] { UpDown1Change(value); }); });
  // Both a click and an activation (for example Enter on a row) select the near-miss under that
  // row.
  connect(NearMissList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Guarded("NearMissListClick", [this, item] { NearMissListClick(NearMissList->row(item)); });
  });
  connect(NearMissList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    Guarded("NearMissListClick", [this, item] { NearMissListClick(NearMissList->row(item)); });
  });
}

// SelectedPath -1 means no selection. The bound check also guards an index left over after paths
// were removed.
bool TPathTab::HasSelectedPath() const {
  const TEditorDocument& document = *host_.Document;
  return document.HasObject() && document.SelectedPath >= 0 &&
         static_cast<size_t>(document.SelectedPath) < document.Object->CrossingPaths.size();
}

// Points into CrossingPaths, so it is good only until that vector changes.
const TObjectPathInfo* TPathTab::SelectedPathInfo() const {
  if (!HasSelectedPath()) return nullptr;
  const TEditorDocument& document = *host_.Document;
  return &document.Object->CrossingPaths[static_cast<size_t>(document.SelectedPath)];
}

// A linear search over the ten entries; Edit4 and every other widget give nullopt.
std::optional<TPathNumberField> TPathTab::FieldOf(const QObject* field) const {
  for (const auto& [control, id] : fieldIds_) {
    if (control == field) return id;
  }
  return std::nullopt;
}

bool TPathTab::FieldShowsChange(const QLineEdit* field) const {
  return field && changeMarks_->Changed(*field);
}

// The text stored for this field of the selected path, which the change marks compare against the
// shown text. It is nullopt when no path is selected or the widget is not a path field.
std::optional<QString> TPathTab::StoredText(const QLineEdit& field) const {
  const TObjectPathInfo* path = SelectedPathInfo();
  const std::optional<TPathNumberField> id = FieldOf(&field);
  if (!path || !id) return std::nullopt;
  return FromWin1252(StoredFieldText(*path, *id));
}

void TPathTab::FieldFinished(TPathNumberField field) {
  if (field == TPathNumberField::Angle) {
    Edit17Enter();
  } else {
    ApplyFields();
  }
}

void TPathTab::RestoreField(QLineEdit* field) {
  if (field) changeMarks_->Restore(*field);
}

// A snapshot of every control, with texts converted to Win-1252 and box indices as they are. The
// texts of all items in ComboBox4 go along with its index.
TPathFields TPathTab::FieldsFromControls() const {
  TPathFields fields;
  fields.Edit4 = ToWin1252(Edit4->text());
  fields.Edit1 = ToWin1252(Edit1->text());
  fields.Edit2 = ToWin1252(Edit2->text());
  fields.Edit3 = ToWin1252(Edit3->text());
  fields.Edit5 = ToWin1252(Edit5->text());
  fields.Edit6 = ToWin1252(Edit6->text());
  fields.Edit7 = ToWin1252(Edit7->text());
  fields.Edit17 = ToWin1252(Edit17->text());
  fields.Edit14 = ToWin1252(Edit14->text());
  fields.Edit15 = ToWin1252(Edit15->text());
  fields.Edit16 = ToWin1252(Edit16->text());
  fields.ComboBox1 = ComboBox1->currentIndex();
  fields.ComboBox2 = ComboBox2->currentIndex();
  fields.ComboBox3 = ComboBox3->currentIndex();
  fields.ComboBox4 = ComboBox4->currentIndex();
  for (int i = 0; i < ComboBox4->count(); ++i)
    fields.ComboBox4Items.push_back(ToWin1252(ComboBox4->itemText(i)));
  fields.CheckBox2 = CheckBox2->isChecked();
  return fields;
}

// Texts are set without blocking signals, since setText emits no returnPressed. A field is left
// alone while applying when it was marked changed before the apply and FieldStillToApply holds for
// its typed text. For example, if x was changed to 12 and y to "abc", and only x reached the path,
// y keeps "abc" while x shows the stored value.
void TPathTab::ShowFields(const TPathFields& fields) {
  const TObjectPathInfo* path = SelectedPathInfo();
  for (const auto& [field, id] : fieldIds_) {
    // After an apply, a text that did not reach the path stays to be mended.
    const std::string typed = ToWin1252(field->text());
    const bool typedBefore =
        std::find(changedBeforeApply_.begin(), changedBeforeApply_.end(), field) != changedBeforeApply_.end();
    if (changeMarks_->Applying() && typedBefore && path && FieldStillToApply(*path, id, typed)) continue;
    // FieldText(id) picks the member of TPathFields for this field. The text is written only when
    // it differs, so an unchanged field keeps its cursor.
    const QString shown = FromWin1252(fields.*FieldText(id));
    if (field->text() != shown) field->setText(shown);
  }
  const QSignalBlocker block1(ComboBox1);
  const QSignalBlocker block2(ComboBox2);
  const QSignalBlocker block3(ComboBox3);
  const QSignalBlocker block4(ComboBox4);
  const QSignalBlocker blockCheck(CheckBox2);
  ComboBox1->setCurrentIndex(fields.ComboBox1);
  ComboBox2->setCurrentIndex(fields.ComboBox2);
  ComboBox3->setCurrentIndex(fields.ComboBox3);
  // The items are replaced before the index is set, because SetBoxItems may clear the list and the
  // index must refer to the new one.
  SetBoxItems(ComboBox4, fields.ComboBox4Items);
  ComboBox4->setCurrentIndex(fields.ComboBox4);
  CheckBox2->setChecked(fields.CheckBox2);
}

// An index of -1 leaves each box empty. The signals stay blocked so nothing hears the reset as a
// user's choice.
void TPathTab::ClearFields() {
  for (QLineEdit* field : numberFields_) field->clear();
  Edit17->clear();
  for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(-1);
  }
  const QSignalBlocker blockCheck(CheckBox2);
  CheckBox2->setChecked(false);
}

// With 3 paths and path 1 selected, the range is 0..2 and the value is 1. With no selection the
// range is -1..2 and the value -1 shows "-". With no paths the range is -1..-1 and the box is
// disabled. Blocking keeps setValue from reaching UpDown1Change.
void TPathTab::RefreshIndex() {
  const TEditorDocument& document = *host_.Document;
  const int count = document.HasObject() ? static_cast<int>(document.Object->CrossingPaths.size()) : 0;
  const QSignalBlocker block(UpDown1);
  if (HasSelectedPath()) {
    UpDown1->setSpecialValueText(QString());
    UpDown1->setRange(0, count - 1);
    UpDown1->setValue(document.SelectedPath);
  } else {
    // Below the first path: the arrow up selects it.
    UpDown1->setSpecialValueText(NoSelectionText);
    UpDown1->setRange(-1, count - 1);
    UpDown1->setValue(-1);
  }
  UpDown1->setEnabled(count > 0);
}

// Creating needs only a loaded object. "Complete to..." stays enabled while its mode is on, even
// without a selection, so the mode can be turned off, and bold italic text marks the mode.
void TPathTab::RefreshButtons() {
  const TEditorDocument& document = *host_.Document;
  const bool selected = HasSelectedPath();
  Button2->setEnabled(document.HasObject());
  Button1->setEnabled(selected);
  Button6->setEnabled(selected || document.CompleteMode);
  for (QWidget* control :
       std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit17, Edit14, Edit15,
                                       Edit16, ComboBox1, ComboBox2, ComboBox3, ComboBox4, CheckBox2}) {
    control->setEnabled(selected);
  }
  QFont font = Button6->font();
  font.setBold(document.CompleteMode);
  font.setItalic(document.CompleteMode);
  Button6->setFont(font);
}

// nearMisses_ is replaced on every refresh, so a list row always matches its entry by index. The
// widget is rebuilt only when the texts differ, which keeps the current row otherwise.
void TPathTab::RefreshNearMisses() {
  const TEditorDocument& document = *host_.Document;
  nearMisses_ =
      document.HasObject() ? NearMissEntries(document.Object->CrossingPaths) : std::vector<TNearMissEntry>{};
  QStringList texts;
  for (const TNearMissEntry& entry : nearMisses_) texts.push_back(FromWin1252(entry.Text));
  QStringList shown;
  for (int i = 0; i < NearMissList->count(); ++i) shown.push_back(NearMissList->item(i)->text());
  if (shown == texts) return;
  const QSignalBlocker block(NearMissList);
  NearMissList->clear();
  NearMissList->addItems(texts);
}

// Texts for the selected path from the document's signal plan; with no selection the list is
// emptied.
void TPathTab::RefreshConflictPoints() {
  TEditorDocument& document = *host_.Document;
  QStringList texts;
  if (HasSelectedPath()) {
    for (const std::string& text :
         PathConflictPointTexts(document.SignalPlan(), static_cast<size_t>(document.SelectedPath)))
      texts.push_back(FromWin1252(text));
  }
  QStringList shown;
  for (int i = 0; i < ConflictPointList->count(); ++i) shown.push_back(ConflictPointList->item(i)->text());
  if (shown == texts) return;
  const QSignalBlocker block(ConflictPointList);
  ConflictPointList->clear();
  ConflictPointList->addItems(texts);
}

// Shows the open-end markers of the paths, or clears the marker colours and lines when there is no
// object. The complete preview counts the hovered marker only while the pointer was last reported
// over the path tab, and it gets the last failure message.
void TPathTab::RefreshOverlay() {
  const TEditorDocument& document = *host_.Document;
  TEditorOverlay& overlay = *host_.Overlay;
  if (document.HasObject()) {
    ShowOpenEnds(document.Object->CrossingPaths, document.PathDisplays.Markers.size(), overlay);
  } else {
    overlay.MarkerColors.clear();
    overlay.Lines.clear();
  }
  ShowCompletePreview(document, onPathTab_ ? hoveredMarker_ : std::nullopt, shift_, message_, overlay);
}

// Index and buttons come first, then the fields; the change marks are refreshed after the texts
// are set, so they compare the new texts.
void TPathTab::RefreshFields() {
  RefreshIndex();
  RefreshButtons();
  // The stored values after every edit, undo, redo and selection change.
  const TEditorDocument& document = *host_.Document;
  if (const TObjectPathInfo* path = SelectedPathInfo()) {
    ShowFields(PathToFields(*path, document.SelectedPath, TrafficLightNames(*document.Object)));
  } else {
    ClearFields();
  }
  changeMarks_->Refresh();
  RefreshNearMisses();
  RefreshConflictPoints();
  RefreshOverlay();
  if (host_.OverlayChanged) host_.OverlayChanged();
}

// The command and the error are independent: a command runs when the host can execute one, and an
// error is shown afterwards either way.
void TPathTab::RunEdit(TPathEdit edit) {
  if (edit.Command && host_.ExecuteCommand) host_.ExecuteCommand(std::move(edit.Command));
  if (!edit.Error.empty()) ShowMessageBox(PromptIcon::Error, EditorCaption, edit.Error);
}

// Without a selection this only rebuilds the path displays. Otherwise the changed fields are
// recorded before the apply scope starts, so ShowFields knows which texts were typed.
void TPathTab::ApplyFields() {
  TEditorDocument& document = *host_.Document;
  if (!document.HasObject()) return;
  if (!HasSelectedPath()) {
    document.RebuildPathDisplays();
    return;
  }
  changedBeforeApply_ = changeMarks_->ChangedFields();
  // The scope lasts to the end of the method, so it covers both the refresh from the command's
  // notice and the explicit RefreshFields below.
  const TFieldChangeMarks::TApplyScope applying(*changeMarks_);
  RunEdit(MakeApplyFieldsEdit(document.Object->CrossingPaths, document.SelectedPath, FieldsFromControls()));
  // Also when nothing was stored (a bad first number): the fields that reached the path show
  // it as stored, the rest keep their text.
  RefreshFields();
}

// Works like ApplyFields, but only the angle text goes into the edit.
void TPathTab::Edit17Enter() {
  TEditorDocument& document = *host_.Document;
  if (!document.HasObject()) return;
  if (!HasSelectedPath()) {
    document.RebuildPathDisplays();
    return;
  }
  changedBeforeApply_ = changeMarks_->ChangedFields();
  const TFieldChangeMarks::TApplyScope applying(*changeMarks_);
  RunEdit(MakeAngleEdit(document.Object->CrossingPaths, document.SelectedPath, ToWin1252(Edit17->text())));
  RefreshFields();
}

// The current selection (-1 if none) goes to MakeCreatePathEdit, and the command's notice
// refreshes the tab.
void TPathTab::Button2Click() {
  TEditorDocument& document = *host_.Document;
  if (!document.HasObject()) return;
  message_.clear();
  RunEdit(MakeCreatePathEdit(document.Object->CrossingPaths, document.SelectedPath));
}

void TPathTab::Button1Click() {
  TEditorDocument& document = *host_.Document;
  // No question: undo brings a deleted path back.
  if (!HasSelectedPath()) return;
  message_.clear();
  RunEdit(MakeDeletePathEdit(document.Object->CrossingPaths, document.SelectedPath));
}

// Complete mode is toggled on the document directly, with no command, so it is not undone and
// sends no notice. The tab therefore refreshes its buttons and overlay itself and asks the host
// for a frame.
void TPathTab::Button6Click() {
  TEditorDocument& document = *host_.Document;
  if (!document.HasObject()) return;
  document.CompleteMode = !document.CompleteMode;
  message_.clear();
  RefreshButtons();
  RefreshOverlay();
  if (host_.OverlayChanged) host_.OverlayChanged();
}

// An out-of-range value or the already selected path only resets the spin box to the document.
// With no selection, the arrow up gives 0, which selects path 0, and the next refresh narrows the
// range to 0..count-1.
void TPathTab::UpDown1Change(int value) {
  const TEditorDocument& document = *host_.Document;
  const int count = document.HasObject() ? static_cast<int>(document.Object->CrossingPaths.size()) : 0;
  if (value < 0 || value >= count || value == document.SelectedPath) {
    RefreshIndex();
    return;
  }
  SelectPath(value);
}

// Clears the failure of the last complete attempt before the selection moves.
void TPathTab::SelectPath(int path) {
  message_.clear();
  host_.Document->SelectPath(path);
}

void TPathTab::NearMissListClick(int row) {
  if (row < 0 || static_cast<size_t>(row) >= nearMisses_.size() || !host_.Document->HasObject()) return;
  // The entry is copied because a refresh caused by the selection can replace nearMisses_. The
  // camera aims at the gap before the path is selected, and only when the host has a view.
  const TNearMissEntry entry = nearMisses_[static_cast<size_t>(row)];
  if (host_.View) host_.View->Camera.Camera().Target = entry.Target;
  SelectPath(entry.Path);
}

// A click gives either a command, run on the history, or a selection change alone, announced
// through SelectionMoved. The buttons and overlay are refreshed afterwards, so the failure message
// set below is shown.
void TPathTab::PanelLeftClick(const TPathPointer& pointer, const TKeyModifiers& modifiers) {
  TEditorDocument& document = *host_.Document;
  if (!document.HasObject()) return;
  message_.clear();
  TPathClick click = PathLeftClick(document, pointer, modifiers);
  if (click.Command) {
    if (host_.ExecuteCommand) host_.ExecuteCommand(std::move(click.Command));
  } else if (click.SelectionChanged) {
    document.SelectionMoved();
  }
  // After the notices of the edit or the selection, which clear the last one.
  message_ = click.Failure;
  RefreshButtons();
  RefreshOverlay();
  if (host_.OverlayChanged) host_.OverlayChanged();
}

// Returns early when marker, Shift and tab are all unchanged. Otherwise the preview is rebuilt,
// and a frame is asked for only when ghost strips were shown before or are shown now, or when the
// status text changed. Moving between two markers with no ghost and the same status draws nothing.
void TPathTab::PanelHover(const std::optional<size_t>& hoveredMarker, bool shift, bool onPathTab) {
  if (hoveredMarker == hoveredMarker_ && shift == shift_ && onPathTab == onPathTab_) return;
  hoveredMarker_ = hoveredMarker;
  shift_ = shift;
  onPathTab_ = onPathTab;
  const TEditorDocument& document = *host_.Document;
  const std::string statusBefore = host_.Overlay->StatusText;
  const bool ghostBefore = !host_.Overlay->GhostStrips.empty();
  ShowCompletePreview(document, onPathTab_ ? hoveredMarker_ : std::nullopt, shift_, message_, *host_.Overlay);
  const bool changed =
      ghostBefore || !host_.Overlay->GhostStrips.empty() || statusBefore != host_.Overlay->StatusText;
  if (changed && host_.OverlayChanged) host_.OverlayChanged();
}

}  // namespace zarv::tools::objedit
