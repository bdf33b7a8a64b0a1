// The "Spline Templates" tab: picks a template by number, shows and applies its file,
// position and rotation, creates and deletes templates. Every change is one command on
// the document's history, run through the main window; the tab follows the document's
// notices.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/prompt.h"
#include "tools/common/window_support.h"
#include "tools/objedit/core/document_prompts.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/template_edits.h"
#include "tools/objedit/field_change_marks.h"
#include "tools/objedit/traffic_light_form.h"

namespace zarv::tools::objedit {

class TTemplatesTab : public QWidget {
 public:
  // openDialog2: the main window's spline file dialog (its filter and start folder).
  TTemplatesTab(TEditorDocument& document, TExecuteCommand execute, platform::FileDialogRequest& openDialog2,
                const std::string& mainFolder, QWidget* parent = nullptr);

  QSpinBox* UpDown2;
  QLineEdit* Edit8;  // UpDown2's text
  QLineEdit* Edit9;
  QPushButton* Button3;
  QLineEdit* Edit10;
  QLineEdit* Edit11;
  QLineEdit* Edit12;
  QLineEdit* Edit13;
  QPushButton* Button4;
  QPushButton* Button5;
  QLabel* TemplateWarning;  // templates a save would write without their file

  // The template part of RefreshFields.
  void RefreshFields();
  // After another object was loaded: warns about templates outside the main folder.
  void DocumentLoaded();
  // The document's notice: another object, an edit, undo or redo, or a selection.
  void DocumentChanged(const TDocumentChange& change);

  void Edit9KeyPress();  // Enter in Edit9 .. Edit13, or leaving one of them changed: Apply
  void Button3Click();   // "Load..."
  void Button4Click();   // "Create"
  void Button5Click();   // "Delete"
  void UpDown2Click();

 private:
  void Apply();
  // Where the spline file dialog starts: the folder of the last spline file picked, at
  // first the main folder's "Splines".
  std::string SplineDialogFolder() const;
  // Tells the user (once per load, apply or create) what a save does with such templates.
  void ShowOutsideWarning(const std::string& text);
  // TemplateWarning lists the templates a save would write without their file.
  void RefreshOutsideWarning();
  TTemplateFields Fields() const;
  // What the field shows for the selected template; none without a selection.
  std::optional<QString> StoredText(const QLineEdit& field) const;

  TEditorDocument& document_;
  TExecuteCommand execute_;
  platform::FileDialogRequest& openDialog2_;
  std::string mainFolder_;
  TLastFolder lastSplineFolder_{ObjEditSettingsName, LastSplineFolderKey};
  // Tints the changed fields, applies them on leaving and restores them on Esc.
  TFieldChangeMarks* changeMarks_ = nullptr;
  TDocumentSubscription documentSubscription_;
};

}  // namespace zarv::tools::objedit
