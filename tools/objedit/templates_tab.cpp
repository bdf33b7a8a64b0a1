/*
 * Builds the spline template tab's controls, keeps them in step with the document's selected
 * template and turns user actions into template commands. The constructor lays out the widgets,
 * routes each signal through RunGuarded and subscribes to document notices. Notices and actions
 * end in RefreshFields, which refills the controls from document_.Object->SplineHelpers at
 * document_.SelectedTemplate. Edits go from Fields() through the
 * MakeApply/Create/DeleteTemplateEdit helpers to execute_, while UpDown2 only moves the selection
 * through document_.SelectTemplate. changeMarks_ compares each text field with StoredText to tint
 * it and calls Edit9KeyPress when a changed field is left.
 */
#include "tools/objedit/templates_tab.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/fs/content_path.h"
#include "tools/common/qt_prompter.h"
#include "tools/common/window_support.h"
#include "tools/objedit/core/document_prompts.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// UpDown2's special value text, shown while its value sits at its minimum of -1, that is while no
// template is selected.
constexpr const char* NoSelectionText = "-";

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// Writes only when the converted text differs, so a field that already shows the value keeps its
// cursor and editing state.
void SetText(QLineEdit* edit, const std::string& text) {
  const QString shown = FromWin1252(text);
  if (edit->text() != shown) edit->setText(shown);
}

}  // namespace

TTemplatesTab::TTemplatesTab(TEditorDocument& document, TExecuteCommand execute,
                             FileDialogRequest& openDialog2, const std::string& mainFolder, QWidget* parent)
    : QWidget(parent),
      document_(document),
      execute_(std::move(execute)),
      openDialog2_(openDialog2),
      mainFolder_(mainFolder) {
  setObjectName("TemplatesTab");
  auto* grid = new QGridLayout();
  UpDown2 = new QSpinBox(this);
  UpDown2->setObjectName("UpDown2");
  UpDown2->setRange(0, 0);
  // The spin box's own inner line edit, given a name so it can be found like the other fields.
  Edit8 = UpDown2->findChild<QLineEdit*>();
  Edit8->setObjectName("Edit8");
  grid->addWidget(UpDown2, 0, 0, 1, 2);

  grid->addWidget(new QLabel("Type:", this), 1, 0, 1, 2);
  Edit9 = NamedEdit("Edit9", this);
  // An example of what the field takes: a spline file below the main folder.
  Edit9->setText(FromWin1252(mainFolder + "\\Splines\\"));
  grid->addWidget(Edit9, 2, 0, 1, 2);
  Button3 = NamedButton("Button3", "Load...", this);
  grid->addWidget(Button3, 3, 1);

  grid->addWidget(new QLabel("Position:", this), 4, 0, 1, 2);
  Edit10 = NamedEdit("Edit10", this);
  Edit11 = NamedEdit("Edit11", this);
  Edit12 = NamedEdit("Edit12", this);
  grid->addWidget(new QLabel("x:", this), 5, 0);
  grid->addWidget(Edit10, 5, 1);
  grid->addWidget(new QLabel("y:", this), 6, 0);
  grid->addWidget(Edit11, 6, 1);
  grid->addWidget(new QLabel("z:", this), 7, 0);
  grid->addWidget(Edit12, 7, 1);
  grid->addWidget(new QLabel("Rotation:", this), 8, 0);
  Edit13 = NamedEdit("Edit13", this);
  grid->addWidget(Edit13, 8, 1);

  Button4 = NamedButton("Button4", "Create", this);
  Button5 = NamedButton("Button5", "Delete", this);
  grid->addWidget(Button4, 9, 0);
  grid->addWidget(Button5, 9, 1);

  TemplateWarning = new QLabel(this);
  TemplateWarning->setObjectName("TemplateWarning");
  TemplateWarning->setWordWrap(true);
  TemplateWarning->setStyleSheet("color: #a00000");

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(TemplateWarning);
  layout->addStretch(1);

  // The first callback gives the value each field is compared against, and the second applies the
  // fields when a changed one is left. Both run on this tab, which owns changeMarks_ as its Qt
  // parent.
  changeMarks_ = new TFieldChangeMarks([this](const QLineEdit& field) { return StoredText(field); },
                                       [this](QLineEdit&) { Edit9KeyPress(); }, this);
  // All five fields share one handler: Enter in any of them applies all five together through
  // Apply.
  for (QLineEdit* edit : {Edit9, Edit10, Edit11, Edit12, Edit13}) {
    connect(edit, &QLineEdit::returnPressed, this,
            [this] { RunGuarded("Edit9KeyPress", [this] { Edit9KeyPress(); }); });
    changeMarks_->Watch(edit);
  }
  connect(Button3, &QPushButton::clicked, this,
          [this] { RunGuarded("Button3Click", [this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this,
          [this] { RunGuarded("Button4Click", [this] { Button4Click(); }); });
  connect(Button5, &QPushButton::clicked, this,
          [this] { RunGuarded("Button5Click", [this] { Button5Click(); }); });
  // Refreshed with its signals blocked: a change is the user's.
  connect(UpDown2, &QSpinBox::valueChanged, this,
          [this] { RunGuarded("UpDown2Click", [this] { UpDown2Click(); }); });
  // The first fill comes before the subscription, so the controls are already valid when the first
  // notice arrives.
  RefreshFields();
  documentSubscription_ =
      document_.Listen([this](const TDocumentChange& change) { DocumentChanged(change); });
}

void TTemplatesTab::DocumentChanged(const TDocumentChange& change) {
  // A notice naming another object goes through DocumentLoaded, which warns about that object's
  // templates before refreshing.
  if (change.Object) {
    DocumentLoaded();
    return;
  }
  // A save changes nothing the tab shows; refreshing would drop text typed meanwhile.
  if (change == TDocumentChange{.History = true}) return;
  RefreshFields();
}

TTemplateFields TTemplatesTab::Fields() const {
  // The order Edit9 to Edit13 matches the member order of TTemplateFields.
  return TTemplateFields{ToWin1252(Edit9->text()), ToWin1252(Edit10->text()), ToWin1252(Edit11->text()),
                         ToWin1252(Edit12->text()), ToWin1252(Edit13->text())};
}

// Returns none when there is no object, when the selection is -1 or past the end (3 templates and
// selection 3 give none), or when the field is not one of Edit9 to Edit13, such as Edit8.
std::optional<QString> TTemplatesTab::StoredText(const QLineEdit& field) const {
  const int count = document_.HasObject() ? static_cast<int>(document_.Object->SplineHelpers.size()) : 0;
  const int selection = document_.SelectedTemplate;
  if (selection < 0 || selection >= count) return std::nullopt;
  const TTemplateFields fields = TemplateToFields(document_.Object->SplineHelpers[selection]);
  for (const auto& [edit, text] :
       {std::pair{Edit9, &fields.Edit9}, std::pair{Edit10, &fields.Edit10}, std::pair{Edit11, &fields.Edit11},
        std::pair{Edit12, &fields.Edit12}, std::pair{Edit13, &fields.Edit13}}) {
    if (edit == &field) return FromWin1252(*text);
  }
  return std::nullopt;
}

void TTemplatesTab::RefreshFields() {
  const int count = document_.HasObject() ? static_cast<int>(document_.Object->SplineHelpers.size()) : 0;
  const int selection = document_.SelectedTemplate;
  const bool selected = selection >= 0 && selection < count;
  {
    const QSignalBlocker blocker(UpDown2);
    // Below the first template: no number is shown while there is none to show.
    UpDown2->setSpecialValueText(selected ? QString() : QString(NoSelectionText));
    // With 3 templates and template 1 selected, the range is 0..2 and the value is 1. Without a
    // selection it is -1..2 with value -1, so the "-" text shows. With no templates it is -1..0,
    // and the box is disabled below.
    UpDown2->setRange(selected ? 0 : -1, std::max(0, count - 1));
    UpDown2->setValue(selected ? selection : -1);
  }
  UpDown2->setEnabled(count > 0);
  RefreshOutsideWarning();
  Button3->setEnabled(document_.HasObject());
  Button4->setEnabled(document_.HasObject());
  Button5->setEnabled(selected);
  if (!selected) {
    // A template that is gone leaves no values behind; Edit9 keeps the file "Create" uses.
    for (QLineEdit* edit : {Edit10, Edit11, Edit12, Edit13}) SetText(edit, "");
    // Run after every text is written, so the tints compare against the values just shown.
    changeMarks_->Refresh();
    return;
  }
  const TTemplateFields fields = TemplateToFields(document_.Object->SplineHelpers[selection]);
  SetText(Edit9, fields.Edit9);
  SetText(Edit10, fields.Edit10);
  SetText(Edit11, fields.Edit11);
  SetText(Edit12, fields.Edit12);
  SetText(Edit13, fields.Edit13);
  changeMarks_->Refresh();
}

void TTemplatesTab::RefreshOutsideWarning() {
  // Follows the templates through undo and redo; only load, apply and create ask.
  std::string text;
  // Without an object the label is cleared. Otherwise it shows one warning per line.
  if (document_.HasObject()) {
    for (const std::string& warning :
         TemplatesOutsideMainFolder(document_.Object->SplineHelpers, document_.Content.MainFolder)) {
      if (!text.empty()) text += "\n";
      text += warning;
    }
  }
  TemplateWarning->setText(FromWin1252(text));
}

void TTemplatesTab::DocumentLoaded() {
  // The message box appears once per loaded object, and the label below follows every later
  // refresh.
  if (document_.HasObject())
    ShowOutsideWarning(
        WarnAboutTemplatesOutsideMainFolder(document_.Object->SplineHelpers, document_.Content.MainFolder));
  RefreshFields();
}

void TTemplatesTab::ShowOutsideWarning(const std::string& text) {
  // An empty text means nothing to warn about, so no box is shown.
  if (!text.empty()) ShowMessageBox(PromptIcon::Warning, EditorCaption, text);
}

void TTemplatesTab::Edit9KeyPress() {
  Apply();
}

void TTemplatesTab::Apply() {
  if (!document_.HasObject()) return;
  // Held until the end, so the command's notice and the final RefreshFields both happen inside the
  // apply.
  const TFieldChangeMarks::TApplyScope applying(*changeMarks_);
  TTemplateEdit edit =
      MakeApplyTemplateEdit(document_.Object->SplineHelpers, document_.SelectedTemplate, Fields());
  // An edit may carry only an error and no command, in which case nothing runs but the error is
  // still shown.
  if (edit.Command) execute_(std::move(edit.Command));
  if (!edit.Error.empty()) ShowMessageBox(PromptIcon::Error, EditorCaption, edit.Error);
  // Read again after the command, because the command may have changed the object and its
  // selection.
  const int selection = document_.SelectedTemplate;
  if (selection >= 0 && static_cast<size_t>(selection) < document_.Object->SplineHelpers.size()) {
    // Only the template just applied is checked, so other templates already outside the main
    // folder do not warn again.
    const std::vector<TSplineHelper> applied{document_.Object->SplineHelpers[selection]};
    ShowOutsideWarning(WarnAboutTemplatesOutsideMainFolder(applied, document_.Content.MainFolder));
  }
  RefreshFields();
}

std::string TTemplatesTab::SplineDialogFolder() const {
  const std::string last = lastSplineFolder_.Folder();
  // With mainFolder_ "C:\Game" and no remembered folder, this gives "C:\Game\" followed by
  // SplinesFolder.
  return last.empty() ? IncludeTrailingBackslash(mainFolder_) + SplinesFolder : last;
}

void TTemplatesTab::Button3Click() {
  if (!document_.HasObject()) return;
  // A copy, so the main window's request keeps its own InitialDir. A start folder already set
  // there wins over SplineDialogFolder.
  FileDialogRequest request = openDialog2_;
  if (request.InitialDir.empty()) request.InitialDir = SplineDialogFolder();
  const std::optional<std::string> file = CurrentPrompter().OpenFile(request);
  // A cancelled or empty choice leaves Edit9 and the template untouched.
  if (!file || file->empty()) return;
  lastSplineFolder_.RememberFileFolder(*file);
  Edit9->setText(FromWin1252(*file));
  // Applies all five fields, so any position or rotation typed beforehand is stored too.
  Apply();
}

void TTemplatesTab::Button4Click() {
  if (!document_.HasObject()) return;
  execute_(MakeCreateTemplateEdit(document_.Object->SplineHelpers, document_.SelectedTemplate,
                                  ToWin1252(Edit9->text()))
               .Command);
  // The warning is for whichever template is selected after the command ran.
  const int created = document_.SelectedTemplate;
  if (created >= 0 && static_cast<size_t>(created) < document_.Object->SplineHelpers.size()) {
    const std::vector<TSplineHelper> made{document_.Object->SplineHelpers[created]};
    ShowOutsideWarning(WarnAboutTemplatesOutsideMainFolder(made, document_.Content.MainFolder));
  }
  RefreshFields();
}

void TTemplatesTab::Button5Click() {
  if (!document_.HasObject()) return;
  const int selection = document_.SelectedTemplate;
  if (selection < 0 || static_cast<size_t>(selection) >= document_.Object->SplineHelpers.size()) return;
  // Any answer other than Yes leaves the template in place.
  if (ShowMessageBox(PromptIcon::Warning, EditorCaption, DeleteTemplateQuestion, PromptButtons::YesNo) !=
      PromptAnswer::Yes) {
    return;
  }
  execute_(MakeDeleteTemplateEdit(document_.Object->SplineHelpers, document_.SelectedTemplate).Command);
  RefreshFields();
}

void TTemplatesTab::UpDown2Click() {
  if (!document_.HasObject()) return;
  const int count = static_cast<int>(document_.Object->SplineHelpers.size());
  if (count == 0) return;
  // The "-" entry's value -1 becomes 0, and a value past the end becomes the last template.
  document_.SelectTemplate(std::clamp(UpDown2->value(), 0, count - 1));
}

}  // namespace zarv::tools::objedit
