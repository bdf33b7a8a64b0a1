#include "tools/objedit/field_change_marks.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>

#include "tools/common/window_support.h"

namespace zarv::tools::objedit {

TFieldChangeMarks::TFieldChangeMarks(TStoredText storedText, TApply apply, QObject* parent)
    : QObject(parent), storedText_(std::move(storedText)), apply_(std::move(apply)) {}

void TFieldChangeMarks::Watch(QLineEdit* field) {
  fields_.push_back(field);
  // Only the user's typing: the window's own setText is the stored text.
  connect(field, &QLineEdit::textEdited, this, [this, field] { Tint(*field, Changed(*field)); });
  field->installEventFilter(this);
  Tint(*field, Changed(*field));
}

bool TFieldChangeMarks::Changed(const QLineEdit& field) const {
  const std::optional<QString> stored = storedText_(field);
  return stored && field.text() != *stored;
}

std::vector<const QLineEdit*> TFieldChangeMarks::ChangedFields() const {
  std::vector<const QLineEdit*> changed;
  for (const QLineEdit* field : fields_) {
    if (Changed(*field)) changed.push_back(field);
  }
  return changed;
}

void TFieldChangeMarks::Refresh() {
  for (QLineEdit* field : fields_) Tint(*field, Changed(*field));
}

void TFieldChangeMarks::Restore(QLineEdit& field) {
  const std::optional<QString> stored = storedText_(field);
  if (stored) field.setText(*stored);
  Tint(field, Changed(field));
}

QLineEdit* TFieldChangeMarks::Watched(QObject* object) const {
  const auto found = std::find(fields_.begin(), fields_.end(), object);
  return found == fields_.end() ? nullptr : *found;
}

void TFieldChangeMarks::Tint(QLineEdit& field, bool changed) {
  const QVariant shown = field.property("changed");
  if (shown.isValid() && shown.toBool() == changed) return;
  field.setProperty("changed", changed);
  QPalette palette = field.palette();
  palette.setColor(QPalette::Base,
                   changed ? ChangedFieldColor : QApplication::palette(&field).color(QPalette::Base));
  field.setPalette(palette);
  field.setToolTip(changed ? ChangedFieldToolTip : QString());
}

bool TFieldChangeMarks::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* field = Watched(watched);
  if (!field) return QObject::eventFilter(watched, event);
  const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  if (escape && Changed(*field)) {
    // The field takes Esc from the window (where it may clear a selection or close a dialog)
    // while it is changed.
    event->accept();
    if (event->type() == QEvent::KeyPress) RunGuarded("FieldEscape", [this, field] { Restore(*field); });
    return true;
  }
  // Leaving a changed field applies it, as Enter does; not while an apply runs (its message box
  // takes the focus) and not for a popup such as the field's own context menu.
  if (event->type() == QEvent::FocusOut && !applying_ &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && Changed(*field)) {
    RunGuarded("FieldLeave", [this, field] { apply_(*field); });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zarv::tools::objedit
