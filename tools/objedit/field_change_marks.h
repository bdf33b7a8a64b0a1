// Line edits that show a stored value and apply what the user types into them. A field whose
// text is not what it shows for the stored value is changed: it is tinted (with a tooltip
// saying so) until applied; leaving it applies it as Enter does, and Esc puts the stored
// value back. Text the window writes itself is the stored text, so refreshing never changes
// a field, and a field the user did not change is never applied by leaving it.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zarv::tools::objedit {

// The background of a field whose text is not applied yet.
inline const QColor ChangedFieldColor(255, 236, 160);
inline constexpr const char* ChangedFieldToolTip =
    "Changed: Enter or leaving the field applies it, Esc puts the stored value back.";

class TFieldChangeMarks : public QObject {
 public:
  // The text the field shows for what is stored; none while it shows nothing stored (no
  // selection), so it counts as unchanged whatever it holds.
  using TStoredText = std::function<std::optional<QString>(const QLineEdit& field)>;
  // Applies the field as Enter in it does. Runs inside the window's guard: nothing it throws
  // leaves the event handler.
  using TApply = std::function<void(QLineEdit& field)>;

  TFieldChangeMarks(TStoredText storedText, TApply apply, QObject* parent);

  // Watches the field: tints it as the user types, applies it on leaving, restores it on Esc.
  void Watch(QLineEdit* field);
  bool Changed(const QLineEdit& field) const;
  std::vector<const QLineEdit*> ChangedFields() const;
  // Tints every watched field by whether it is changed; after every refresh of the fields.
  void Refresh();
  // Puts the stored value back into the field.
  void Restore(QLineEdit& field);

  // While an apply runs, a field losing the focus (to the apply's message box) applies nothing.
  bool Applying() const { return applying_; }
  class TApplyScope {
   public:
    explicit TApplyScope(TFieldChangeMarks& marks) : marks_(marks) { marks_.applying_ = true; }
    ~TApplyScope() { marks_.applying_ = false; }
    TApplyScope(const TApplyScope&) = delete;
    TApplyScope& operator=(const TApplyScope&) = delete;

   private:
    TFieldChangeMarks& marks_;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* Watched(QObject* object) const;
  void Tint(QLineEdit& field, bool changed);

  TStoredText storedText_;
  TApply apply_;
  std::vector<QLineEdit*> fields_;
  bool applying_ = false;
};

}  // namespace zarv::tools::objedit
