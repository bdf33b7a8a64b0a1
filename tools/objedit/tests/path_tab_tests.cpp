#include "tools/objedit/path_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/fs/content_path.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/objedit/main_form.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

const std::string DemoFolder = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo");

// One [path] block: start x, y, height, heading, radius, length, grades, type, width,
// direction, blinker.
std::string PathBlock(float x, float y, float heading, float radius, float length) {
  std::string text = "[path]\n";
  for (float value : {x, y, 0.0f, heading, radius, length, 0.0f, 0.0f}) text += std::to_string(value) + "\n";
  return text + "0\n3\n2\n0\n\n";
}

// Path 0 runs north from the origin for 10 m; path 1 starts half a metre beyond its end
// (a near miss); path 2 crosses the origin from west to east. Two traffic lights.
std::string ObjectText() {
  return "[traffic_lights_group]\n60\n\n[traffic_light]\nNorth\n\n[traffic_light]\nEast\n\n" +
         PathBlock(0, 0, 0, 0, 10) + PathBlock(0, 10.5f, 0, 0, 10) + PathBlock(-10, 0, 90, 0, 20);
}

class PathTab : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication("zarv_objedit_tests");
    form_ = std::make_unique<Tform_objedit>(DemoFolder);
    form_->resize(1000, 800);
    templates_.Context = &form_->Device.Context;
    form_->Document.LoadFromText(ObjectText(), "test.sco", templates_);
    ASSERT_TRUE(form_->Document.HasObject());
    ASSERT_EQ(Paths().size(), 3u);
    form_->Document.ObjectChangedDirectly();
  }

  TPathList& Paths() { return form_->Document.Object->CrossingPaths; }
  template <typename T>
  T* Control(const char* name) {
    T* control = form_->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QLineEdit* Field(const char* name) { return Control<QLineEdit>(name); }
  // Types into a field as a user does (replacing its text), without Enter.
  void Type(const char* name, const char* text) {
    QLineEdit* field = Field(name);
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  void Enter(const char* name) { QTest::keyClick(Field(name), Qt::Key_Return); }
  size_t Commands() const { return form_->Document.UndoStack.Count(); }

  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
  TSplineObjMan templates_;
  std::unique_ptr<Tform_objedit> form_;
};

TEST_F(PathTab, ControlsUnderTheirDesignerNamesInThePathEditTab) {
  ASSERT_NE(form_->PathTab, nullptr);
  EXPECT_EQ(form_->PathTab->parentWidget(), form_->TabSheet1);
  for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit14", "Edit15",
                           "Edit16", "Edit17"}) {
    Field(name);
  }
  EXPECT_EQ(Field("Edit4")->parent(), Control<QSpinBox>("UpDown1"));
  EXPECT_EQ(Control<QComboBox>("ComboBox1")->itemText(2), "Railroad");
  EXPECT_EQ(Control<QComboBox>("ComboBox2")->itemText(2), "Both");
  EXPECT_EQ(Control<QComboBox>("ComboBox3")->itemText(3), "Right");
  EXPECT_EQ(Control<QCheckBox>("CheckBox2")->text(), "Parallel Crossing Problem");
  EXPECT_EQ(Control<QPushButton>("Button2")->text(), "Create new Path");
  EXPECT_EQ(Control<QPushButton>("Button1")->text(), "Delete act. Path");
  EXPECT_EQ(Control<QPushButton>("Button6")->text(), "Complete to...");
  Control<QListWidget>("NearMissList");
  QStringList labels;
  for (const QLabel* label : form_->PathTab->findChildren<QLabel*>()) labels.push_back(label->text());
  for (const char* text :
       {"Index:", "Start Position:", "x:", "y:", "z:", "Start Hdg:", "Length:", "Radius:", "Angle:", "Width:",
        "Grad. Strt.:", "Grad. End:", "Type:", "Direction:", "Blinker:", "Traffic Lgts:"}) {
    EXPECT_TRUE(labels.contains(text)) << text;
  }
}

TEST_F(PathTab, RefreshShowsTheSelectedPathWithItsNumberFormats) {
  Paths()[2].StartPos.y = 1.25f;
  Paths()[2].Radius = -20;
  Paths()[2].TrafficLight = 1;
  Paths()[2].Blinker = 2;
  Paths()[2].CrossingProblem = true;
  form_->Document.SelectedPath = 2;
  form_->Document.ObjectChangedDirectly();
  EXPECT_EQ(Field("Edit4")->text(), "2");
  EXPECT_EQ(Field("Edit1")->text(), "-10.000");
  EXPECT_EQ(Field("Edit2")->text(), "0.000");
  EXPECT_EQ(Field("Edit3")->text(), "1.250");
  EXPECT_EQ(Field("Edit5")->text(), "90.00");
  EXPECT_EQ(Field("Edit6")->text(), "20.000");
  EXPECT_EQ(Field("Edit7")->text(), "-20.000");
  EXPECT_EQ(Field("Edit17")->text(), "57.30");
  EXPECT_EQ(Field("Edit14")->text(), "3.000");
  auto* lights = Control<QComboBox>("ComboBox4");
  ASSERT_EQ(lights->count(), 3);
  EXPECT_EQ(lights->itemText(0), "<none>");
  EXPECT_EQ(lights->itemText(2), "East");
  EXPECT_EQ(lights->currentIndex(), 2);
  EXPECT_EQ(Control<QComboBox>("ComboBox2")->currentIndex(), 2);
  EXPECT_EQ(Control<QComboBox>("ComboBox3")->currentIndex(), 2);
  EXPECT_TRUE(Control<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_EQ(Control<QSpinBox>("UpDown1")->maximum(), 2);
}

// No window tells another: an edit, undo or redo run on the document alone shows in the
// fields, the menu entries and the caption, and a pick moves the fields along.
TEST_F(PathTab, EveryWindowFollowsTheDocumentByItself) {
  ASSERT_TRUE(form_->Document
                  .Execute(MakeValueCommand("Length", Paths(),
                                            [](const TPathList& paths) {
                                              TPathList next = paths;
                                              next[0].Length = 42;
                                              return next;
                                            }))
                  .Done);
  EXPECT_EQ(Field("Edit6")->text(), "42.000");
  EXPECT_EQ(form_->Undo1->text(), "Undo Length");
  EXPECT_TRUE(form_->isWindowModified());
  ASSERT_TRUE(form_->Document.Undo().Done);
  EXPECT_EQ(Field("Edit6")->text(), "10.000");
  EXPECT_FALSE(form_->Undo1->isEnabled());
  EXPECT_EQ(form_->Redo1->text(), "Redo Length");
  EXPECT_FALSE(form_->isWindowModified());
  ASSERT_TRUE(form_->Document.Redo().Done);
  EXPECT_EQ(Field("Edit6")->text(), "42.000");

  form_->Document.SelectPath(2);
  EXPECT_EQ(Field("Edit4")->text(), "2");
  EXPECT_EQ(Field("Edit6")->text(), "20.000");
  EXPECT_EQ(Commands(), 1u);
}

TEST_F(PathTab, RefreshingNeverEdits) {
  for (int i = 0; i < 3; ++i) {
    form_->Document.SelectedPath = i;
    form_->RefreshFields();
  }
  EXPECT_EQ(Commands(), 0u);
  EXPECT_FALSE(form_->Modified());

  // A length typed into path 0 without Enter, then path 1 chosen with the arrow: neither
  // path changes.
  form_->Document.SelectedPath = 0;
  form_->RefreshFields();
  Type("Edit6", "99");
  QTest::keyClick(Control<QSpinBox>("UpDown1"), Qt::Key_Up);
  EXPECT_EQ(form_->Document.SelectedPath, 1);
  EXPECT_EQ(Field("Edit2")->text(), "10.500");
  EXPECT_EQ(Paths()[0].Length, 10);
  EXPECT_EQ(Paths()[1].Length, 10);
  EXPECT_EQ(Commands(), 0u);
  EXPECT_TRUE(form_->Blink.BlinkOn);
}

TEST_F(PathTab, EnterStoresTheFieldsAsOneUndoableEdit) {
  Type("Edit6", "12.5");
  Type("Edit5", "45");
  Enter("Edit5");
  EXPECT_EQ(Paths()[0].Length, 12.5f);
  EXPECT_EQ(Paths()[0].Heading, 45);
  EXPECT_EQ(Commands(), 1u);
  EXPECT_TRUE(form_->Modified());
  // The fields show the stored values again, in their number format.
  EXPECT_EQ(Field("Edit6")->text(), "12.500");

  form_->Undo1->trigger();
  EXPECT_EQ(Paths()[0].Length, 10);
  EXPECT_EQ(Field("Edit6")->text(), "10.000");
  EXPECT_FALSE(form_->Modified());
  form_->Redo1->trigger();
  EXPECT_EQ(Paths()[0].Length, 12.5f);
  EXPECT_EQ(Field("Edit5")->text(), "45.00");
}

// Ctrl+Z right after Enter in a field undoes the edit: the field does not keep it for its
// own text, which would show the old number while the path keeps the new one.
TEST_F(PathTab, UndoAndRedoKeysInAFieldGoToTheEditor) {
  Type("Edit6", "12.5");
  Enter("Edit6");
  Type("Edit6", "13.5");
  Enter("Edit6");
  form_->Undo1->trigger();
  ASSERT_TRUE(form_->Undo1->isEnabled());
  ASSERT_TRUE(form_->Redo1->isEnabled());
  Type("Edit1", "4");
  const struct {
    const char* Name;
    QWidget* Control;
  } controls[] = {
      {"Edit1", Field("Edit1")}, {"Edit6", Field("Edit6")},   {"UpDown1", Control<QSpinBox>("UpDown1")},
      {"Edit4", Field("Edit4")}, {"Edit10", Field("Edit10")}, {"UpDown2", Control<QSpinBox>("UpDown2")}};
  const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
                                  Qt::CTRL | Qt::Key_Y};
  for (const auto& control : controls) {
    for (const QKeyCombination key : keys) {
      // As the shortcut map asks the focus widget before it runs a shortcut.
      QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
      override.ignore();
      QApplication::sendEvent(control.Control, &override);
      EXPECT_FALSE(override.isAccepted())
          << control.Name << " " << QKeySequence(key).toString().toStdString();
    }
  }
  // Other keys stay with the field.
  QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
  copy.ignore();
  QApplication::sendEvent(Field("Edit1"), &copy);
  EXPECT_TRUE(copy.isAccepted());
}

TEST_F(PathTab, TheFirstBadNumberStopsTheStoreAndShowsTheConversionText) {
  Type("Edit1", "3");
  Type("Edit3", "1,5");
  Type("Edit6", "20");
  Enter("Edit6");
  EXPECT_EQ(Paths()[0].StartPos.x, 3);
  EXPECT_EQ(Paths()[0].StartPos.y, 0);
  EXPECT_EQ(Paths()[0].Length, 10);
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  // The conversion text of the number helpers, in Windows-1252.
  EXPECT_EQ(prompter_.Messages[0].Text, "'1,5' ist kein g\xFCltiger Gleitkommawert");
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Error);
  // The bad text and the ones after it stay to be mended, marked as not applied; the field
  // stored before it shows the stored value.
  EXPECT_EQ(Field("Edit1")->text(), "3.000");
  EXPECT_EQ(Field("Edit3")->text(), "1,5");
  EXPECT_EQ(Field("Edit6")->text(), "20");
  EXPECT_FALSE(form_->PathTab->FieldShowsChange(Field("Edit1")));
  EXPECT_TRUE(form_->PathTab->FieldShowsChange(Field("Edit3")));
  EXPECT_TRUE(form_->PathTab->FieldShowsChange(Field("Edit6")));
  Type("Edit3", "1.5");
  Enter("Edit3");
  EXPECT_EQ(Paths()[0].StartPos.y, 1.5f);
  EXPECT_EQ(Paths()[0].Length, 20);
  EXPECT_EQ(Commands(), 2u);
}

// Path 0 is a straight of 10 m. After every edit the fields show what the path holds (the
// angle follows the radius), and a field the user did not touch never writes its text.
TEST_F(PathTab, FieldsShowTheStoredValuesAfterEveryEdit) {
  Type("Edit7", "20");
  Enter("Edit7");
  EXPECT_EQ(Field("Edit7")->text(), "20.000");
  EXPECT_EQ(Field("Edit17")->text(), "28.65");
  Type("Edit7", "10");
  Enter("Edit7");
  EXPECT_EQ(Field("Edit17")->text(), "57.30");
  Type("Edit7", "5");
  Enter("Edit7");
  EXPECT_EQ(Field("Edit17")->text(), "114.59");
  EXPECT_EQ(Commands(), 3u);
  // Enter in the angle as shown, and in a length as shown: nothing moves, nothing recorded.
  Enter("Edit17");
  Enter("Edit6");
  EXPECT_EQ(Paths()[0].Length, 10);
  EXPECT_EQ(Paths()[0].Radius, 5);
  EXPECT_EQ(Field("Edit6")->text(), "10.000");
  EXPECT_EQ(Commands(), 3u);
  // Undo and redo show the stored values too.
  form_->Undo1->trigger();
  EXPECT_EQ(Field("Edit7")->text(), "10.000");
  EXPECT_EQ(Field("Edit17")->text(), "57.30");
  form_->Redo1->trigger();
  EXPECT_EQ(Field("Edit17")->text(), "114.59");
}

TEST_F(PathTab, LeavingAChangedFieldAppliesItAndEscRestoresIt) {
  QLineEdit* radius = Field("Edit7");
  Type("Edit7", "2.5");
  EXPECT_TRUE(form_->PathTab->FieldShowsChange(radius));
  EXPECT_TRUE(radius->property("changed").toBool());
  EXPECT_NE(radius->palette().color(QPalette::Base), Field("Edit6")->palette().color(QPalette::Base));
  EXPECT_EQ(Paths()[0].Radius, 0);
  if (const char* shot = std::getenv("ZARV_PATHTAB_CHANGED_SCREENSHOT"))
    form_->PageControl1->grab().save(shot);
  // Tab out of it: applied as Enter applies it, one step.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(radius, &leave);
  EXPECT_EQ(Paths()[0].Radius, 2.5f);
  EXPECT_EQ(radius->text(), "2.500");
  EXPECT_FALSE(form_->PathTab->FieldShowsChange(radius));
  EXPECT_EQ(radius->palette().color(QPalette::Base), Field("Edit6")->palette().color(QPalette::Base));
  EXPECT_EQ(Commands(), 1u);
  // Leaving it again unchanged does nothing; nor does a popup of its own (its context menu).
  QApplication::sendEvent(radius, &leave);
  Type("Edit7", "3");
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(radius, &popup);
  EXPECT_EQ(Commands(), 1u);

  // Esc takes the key from the window while the field is changed, and puts the stored value back.
  QKeyEvent escapeOverride(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
  escapeOverride.ignore();
  QApplication::sendEvent(radius, &escapeOverride);
  EXPECT_TRUE(escapeOverride.isAccepted());
  QTest::keyClick(radius, Qt::Key_Escape);
  EXPECT_EQ(radius->text(), "2.500");
  EXPECT_FALSE(form_->PathTab->FieldShowsChange(radius));
  EXPECT_EQ(Paths()[0].Radius, 2.5f);
  EXPECT_EQ(Commands(), 1u);
  // Unchanged, the field leaves Esc to the window (which clears the selection).
  QKeyEvent again(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
  again.ignore();
  QApplication::sendEvent(radius, &again);
  EXPECT_FALSE(again.isAccepted());

  // A bad number left behind: its message, the text stays (marked), the path keeps its radius.
  Type("Edit17", "4x");
  QApplication::sendEvent(Field("Edit17"), &leave);
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(Field("Edit17")->text(), "4x");
  EXPECT_TRUE(form_->PathTab->FieldShowsChange(Field("Edit17")));
  EXPECT_EQ(Commands(), 1u);
}

struct RangeCase {
  const char* Field;
  const char* Text;
  const char* Message;
};

TEST_F(PathTab, ValuesAPathCannotHaveAreRefusedNamingTheField) {
  const RangeCase cases[] = {
      {"Edit6", "-5", "Length: -5 is not a length a path can have (above 0, at most 10000 m)."},
      {"Edit6", "0", "Length: 0 is not a length a path can have (above 0, at most 10000 m)."},
      {"Edit6", "99999999", "Length: 99999999 is not a length a path can have (above 0, at most 10000 m)."},
      {"Edit7", "0.001",
       "Radius: 0.001 is not a radius a path can have (0 for a straight path, else at least 0.01 m either "
       "way)."},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.Text);
    prompter_.Messages.clear();
    Type(c.Field, c.Text);
    Enter(c.Field);
    ASSERT_EQ(prompter_.Messages.size(), 1u);
    EXPECT_EQ(prompter_.Messages[0].Text, c.Message);
    EXPECT_EQ(Field(c.Field)->text(), c.Text);
    QTest::keyClick(Field(c.Field), Qt::Key_Escape);
  }
  EXPECT_EQ(Paths()[0].Length, 10);
  EXPECT_EQ(Paths()[0].Radius, 0);
  EXPECT_EQ(Commands(), 0u);
}

TEST_F(PathTab, EscClearsTheSelectionWithoutAnEdit) {
  ASSERT_EQ(form_->Document.SelectedPath, 0);
  EXPECT_TRUE(form_->Timer1->isActive());
  form_->Deselect1->trigger();
  EXPECT_EQ(form_->Document.SelectedPath, -1);
  EXPECT_EQ(Field("Edit4")->text(), "-");
  EXPECT_TRUE(Field("Edit6")->text().isEmpty());
  EXPECT_FALSE(Field("Edit6")->isEnabled());
  EXPECT_EQ(form_->Deselect1->shortcut(), QKeySequence(Qt::Key_Escape));
  // Nothing blinks, so the blink timer rests.
  EXPECT_FALSE(form_->Timer1->isActive());
  EXPECT_EQ(Commands(), 0u);
  EXPECT_FALSE(form_->Modified());
  // The arrow selects again, and the blink comes back.
  QTest::keyClick(Control<QSpinBox>("UpDown1"), Qt::Key_Up);
  EXPECT_EQ(form_->Document.SelectedPath, 0);
  EXPECT_TRUE(form_->Timer1->isActive());
}

TEST_F(PathTab, AUserChangeOfABoxAppliesEveryField) {
  Type("Edit14", "4");
  QTest::keyClick(Control<QComboBox>("ComboBox1"), Qt::Key_Down);
  EXPECT_EQ(Paths()[0].PathType, 1);
  EXPECT_EQ(Paths()[0].PathWidth, 4);
  QTest::keyClick(Control<QComboBox>("ComboBox4"), Qt::Key_Down);
  EXPECT_EQ(Paths()[0].TrafficLight, 0);
  // A click as the user makes it (the window is not shown, so no pointer reaches it).
  Control<QCheckBox>("CheckBox2")->click();
  EXPECT_TRUE(Paths()[0].CrossingProblem);
  EXPECT_EQ(Commands(), 3u);
  for (int i = 0; i < 3; ++i) form_->Undo1->trigger();
  EXPECT_EQ(Paths()[0].PathType, 0);
  EXPECT_EQ(Paths()[0].TrafficLight, -1);
  EXPECT_FALSE(Paths()[0].CrossingProblem);
  EXPECT_EQ(Control<QComboBox>("ComboBox1")->currentIndex(), 0);
}

TEST_F(PathTab, ValuesTheBoxesDoNotListSurviveAnApply) {
  // A path type and a traffic light from a file that the boxes have no item for.
  Paths()[0].PathType = 3;
  Paths()[0].TrafficLight = 7;
  form_->RefreshFields();
  EXPECT_EQ(Control<QComboBox>("ComboBox1")->currentIndex(), -1);
  EXPECT_EQ(Control<QComboBox>("ComboBox4")->currentIndex(), -1);
  Type("Edit6", "11");
  Enter("Edit6");
  EXPECT_EQ(Paths()[0].Length, 11);
  EXPECT_EQ(Paths()[0].PathType, 3);
  EXPECT_EQ(Paths()[0].TrafficLight, 7);
}

TEST(PathTabWithoutObject, EverythingWaitsForAnObject) {
  TestApplication("zarv_objedit_tests");
  ScriptedPrompter prompter;
  ScopedPrompter scoped(prompter);
  Tform_objedit form(DemoFolder);
  TPathTab& tab = *form.PathTab;
  EXPECT_FALSE(tab.Button2->isEnabled());
  EXPECT_FALSE(tab.Button1->isEnabled());
  EXPECT_FALSE(tab.Edit1->isEnabled());
  EXPECT_EQ(tab.Edit4->text(), "-");
  tab.Button2Click();
  tab.Button6Click();
  tab.ApplyFields();
  tab.PanelLeftClick(TPathPointer{size_t{0}, TPickRay{{0, 100, 0}, {0, -200, 0}}},
                     TKeyModifiers{false, true, false});
  EXPECT_EQ(form.Document.UndoStack.Count(), 0u);
  EXPECT_FALSE(form.Document.CompleteMode);
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(PathTab, TheAngleFieldSetsTheLengthOfTheArc) {
  Type("Edit17", "90");
  Enter("Edit17");
  EXPECT_EQ(Paths()[0].Radius, 100);
  EXPECT_EQ(Field("Edit6")->text(), "157.080");
  EXPECT_EQ(Field("Edit7")->text(), "100.000");
  EXPECT_EQ(Commands(), 1u);
  form_->Undo1->trigger();
  EXPECT_EQ(Paths()[0].Radius, 0);
  EXPECT_EQ(Field("Edit17")->text(), "0");
}

TEST_F(PathTab, CreateAndDeleteWithoutAQuestion) {
  QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
  ASSERT_EQ(Paths().size(), 4u);
  EXPECT_EQ(form_->Document.SelectedPath, 3);
  EXPECT_EQ(Field("Edit2")->text(), "10.000");
  EXPECT_EQ(Control<QSpinBox>("UpDown1")->maximum(), 3);

  QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  EXPECT_EQ(Paths().size(), 3u);
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_EQ(form_->Document.SelectedPath, 2);
  EXPECT_EQ(Commands(), 2u);
  form_->Undo1->trigger();
  EXPECT_EQ(Paths().size(), 4u);
  EXPECT_EQ(form_->Document.SelectedPath, 3);
  form_->Undo1->trigger();
  EXPECT_EQ(Paths().size(), 3u);
}

TEST_F(PathTab, CompleteModeShowsItsCaptionBoldAndItalic) {
  auto* button = Control<QPushButton>("Button6");
  EXPECT_FALSE(button->font().bold());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(form_->Document.CompleteMode);
  EXPECT_TRUE(button->font().bold());
  EXPECT_TRUE(button->font().italic());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(form_->Document.CompleteMode);
  EXPECT_FALSE(button->font().italic());
  EXPECT_EQ(Commands(), 0u);
}

TEST_F(PathTab, ANearMissInTheListSelectsItsPathAndMovesTheCamera) {
  auto* list = Control<QListWidget>("NearMissList");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "path 0 end and path 1 start are 0.50 m apart: they do not join");
  // Open ends are marked, the gap has its line and posts.
  ASSERT_EQ(form_->Overlay.Lines.size(), 3u);
  EXPECT_EQ(form_->Overlay.MarkerColors.size(), form_->Document.PathDisplays.Markers.size());

  const QRect rect = list->visualItemRect(list->item(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  EXPECT_EQ(form_->Document.SelectedPath, 1);
  const Vector3f target = form_->View.Camera.Camera().Target;
  EXPECT_FLOAT_EQ(target.z, 10.25f);
  EXPECT_FLOAT_EQ(target.x, 0);
  EXPECT_EQ(Field("Edit4")->text(), "1");
  EXPECT_EQ(Commands(), 0u);
  if (const char* shot = std::getenv("ZARV_PATHTAB_SCREENSHOT")) form_->PageControl1->grab().save(shot);
}

// The view as a frame of 800 x 600 pixels left it: the camera looks down on the origin,
// which lies in the middle of the panel.
class PathTabOnTheView : public PathTab {
 protected:
  void SetUp() override {
    PathTab::SetUp();
    TEditorView& view = form_->View;
    view.LastFrame = view.Camera.UpdateForFrame(form_->Device.Context, 800, 600);
    std::vector<Vector3f> markers;
    for (const TPathMarker& marker : form_->Document.PathDisplays.Markers) markers.push_back(marker.Position);
    view.EndFrame(markers);
  }
  QPoint MarkerPixel(size_t marker) {
    const TScreenPosition p = form_->View.MarkerScreenPositions.at(marker);
    EXPECT_TRUE(p.Visible);
    return QPoint(p.X, p.Y);
  }
  // A pixel on path 2, 5 m west of the origin, where no other path and no marker lies.
  QPoint OnlyPath2() {
    const TScreenPosition p = ProjectToScreen(form_->View.LastFrame, Vector3f{-5, 0, 0});
    return QPoint(p.X, p.Y);
  }
  void MoveTo(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(form_->Panel1, &move);
  }
  void ClickAt(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MoveTo(p, modifiers);
    QTest::mouseClick(form_->Panel1, Qt::LeftButton, modifiers, p);
  }
};

TEST_F(PathTabOnTheView, AClickOnAStripSelectsItsPath) {
  ClickAt(QPoint(400, 300));
  EXPECT_EQ(form_->Document.SelectedPath, 2);
  EXPECT_EQ(Field("Edit4")->text(), "2");
  EXPECT_EQ(Commands(), 0u);
  // On another tab the left button does nothing.
  form_->Document.SelectedPath = 0;
  form_->RefreshFields();
  form_->PageControl1->setCurrentIndex(1);
  ClickAt(QPoint(400, 300));
  EXPECT_EQ(form_->Document.SelectedPath, 0);
}

TEST_F(PathTabOnTheView, AClickOnEmptyGroundClearsTheSelection) {
  ClickAt(OnlyPath2());
  ASSERT_EQ(form_->Document.SelectedPath, 2);
  // On the selected path itself: kept.
  ClickAt(OnlyPath2());
  EXPECT_EQ(form_->Document.SelectedPath, 2);
  ClickAt(QPoint(20, 20));
  EXPECT_EQ(form_->Document.SelectedPath, -1);
  EXPECT_EQ(Field("Edit4")->text(), "-");
  EXPECT_FALSE(form_->Timer1->isActive());
  EXPECT_EQ(Commands(), 0u);
}

TEST_F(PathTabOnTheView, AMissedClickWhileCompleteIsArmedPicksNothing) {
  form_->Document.SelectedPath = 1;
  form_->RefreshFields();
  QTest::mouseClick(Control<QPushButton>("Button6"), Qt::LeftButton);
  // Path 2 lies under the pointer, but no marker does.
  ClickAt(OnlyPath2());
  EXPECT_EQ(form_->Document.SelectedPath, 1);
  EXPECT_TRUE(form_->Document.CompleteMode);
  EXPECT_EQ(form_->statusBar()->currentMessage().toStdString(), CompleteMissedText);
  EXPECT_EQ(Commands(), 0u);
}

// A marker is hit on its drawn area, not only on its centre pixel: here 4 pixels off in x
// and in y, the smallest square, and further when the mesh is drawn larger.
TEST_F(PathTabOnTheView, AMarkerIsHitWhereItIsDrawn) {
  form_->Document.SelectedPath = 1;
  form_->RefreshFields();
  ClickAt(MarkerPixel(1) + QPoint(4, 4), Qt::ControlModifier);
  EXPECT_FLOAT_EQ(Paths()[1].StartPos.z, 10);
  EXPECT_EQ(Commands(), 1u);
  form_->Undo1->trigger();

  std::vector<Vector3f> markers;
  for (const TPathMarker& marker : form_->Document.PathDisplays.Markers) markers.push_back(marker.Position);
  form_->View.EndFrame(markers, 1.5f);
  const int reach = form_->View.MarkerScreenPositions.at(1).HitRadius;
  EXPECT_GT(reach, 8);
  ClickAt(MarkerPixel(1) + QPoint(reach - 1, 0), Qt::ControlModifier);
  EXPECT_FLOAT_EQ(Paths()[1].StartPos.z, 10);
  EXPECT_EQ(Commands(), 1u);
}

TEST_F(PathTabOnTheView, TheStatusSaysWhenShiftWouldMakeTheCompleteWork) {
  form_->Document.SelectedPath = 2;
  form_->RefreshFields();
  QTest::mouseClick(Control<QPushButton>("Button6"), Qt::LeftButton);
  // Path 1's end marker points back into it (south): arriving along it fails, with Shift it works.
  // The ghost shows what Shift would build, in the colour that says so.
  MoveTo(MarkerPixel(3));
  EXPECT_FALSE(form_->Overlay.GhostStrips.empty());
  EXPECT_EQ(form_->Overlay.GhostColor, OtherOrientationGhostColor);
  const std::string status = form_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(status.rfind(CompleteFailurePrefix, 0), 0u) << status;
  EXPECT_NE(status.find(HoldShiftHint), std::string::npos) << status;
  // Path 0's start marker cannot be reached either way: no hint, no ghost.
  MoveTo(MarkerPixel(0));
  EXPECT_EQ(form_->statusBar()->currentMessage().toStdString().find("Shift"), std::string::npos);
  EXPECT_TRUE(form_->Overlay.GhostStrips.empty());
  EXPECT_FALSE(form_->Overlay.GhostColor);
}

TEST_F(PathTabOnTheView, CtrlClickOnAMarkerSnapsAndClosesTheNearMiss) {
  form_->Document.SelectedPath = 1;
  form_->RefreshFields();
  ClickAt(MarkerPixel(1), Qt::ControlModifier);
  EXPECT_FLOAT_EQ(Paths()[1].StartPos.z, 10);
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(Control<QListWidget>("NearMissList")->count(), 0);
  EXPECT_TRUE(form_->Overlay.Lines.empty());
  EXPECT_EQ(Field("Edit2")->text(), "10.000");
  form_->Undo1->trigger();
  EXPECT_FLOAT_EQ(Paths()[1].StartPos.z, 10.5f);
  EXPECT_EQ(Control<QListWidget>("NearMissList")->count(), 1);
}

TEST_F(PathTabOnTheView, HoveringInTheCompleteModeShowsTheGhostOrTheReason) {
  // Path 2 selected: path 0's start lies 10 m beside its start, path 1's end far ahead.
  form_->Document.SelectedPath = 2;
  form_->RefreshFields();
  QTest::mouseClick(Control<QPushButton>("Button6"), Qt::LeftButton);
  // Path 0's start marker heads north: 10 m to the left, across the heading, cannot be
  // reached without turning back.
  MoveTo(MarkerPixel(0));
  EXPECT_TRUE(form_->Overlay.GhostStrips.empty());
  EXPECT_FALSE(form_->Overlay.StatusText.empty());
  EXPECT_EQ(form_->statusBar()->currentMessage().toStdString(), form_->Overlay.StatusText);
  EXPECT_EQ(form_->Overlay.StatusText.rfind(CompleteFailurePrefix, 0), 0u);

  // Path 1's end without Shift: the path Shift would build shows in its own colour, and the
  // status says to hold Shift.
  MoveTo(MarkerPixel(3));
  EXPECT_FALSE(form_->Overlay.GhostStrips.empty());
  EXPECT_EQ(form_->Overlay.GhostColor, OtherOrientationGhostColor);
  EXPECT_NE(form_->statusBar()->currentMessage().toStdString().find(HoldShiftHint), std::string::npos);
  if (const char* shot = std::getenv("ZARV_PATHTAB_SHIFT_GHOST_SCREENSHOT")) form_->grab().save(shot);

  // Path 1's end, arriving against its heading (Shift), is reachable: a ghost, no reason.
  MoveTo(MarkerPixel(3), Qt::ShiftModifier);
  EXPECT_FALSE(form_->Overlay.GhostStrips.empty()) << form_->Overlay.StatusText;
  EXPECT_FALSE(form_->Overlay.GhostColor);
  EXPECT_FALSE(form_->statusBar()->currentMessage().startsWith(CompleteFailurePrefix));
  EXPECT_EQ(Commands(), 0u);

  // The click builds it: one step, the mode ends.
  ClickAt(MarkerPixel(3), Qt::ShiftModifier);
  EXPECT_EQ(Commands(), 1u);
  EXPECT_FALSE(form_->Document.CompleteMode);
  EXPECT_FALSE(Control<QPushButton>("Button6")->font().bold());
  EXPECT_TRUE(form_->Overlay.GhostStrips.empty());
  form_->Undo1->trigger();
  EXPECT_EQ(Paths().size(), 3u);
  EXPECT_EQ(form_->Document.SelectedPath, 2);
}

// What follows a Complete that could not be made, as the user goes on elsewhere.
struct AfterFailedCompleteCase {
  const char* Name;
  void (*GoOn)(Tform_objedit& form);
};

void PrintTo(const AfterFailedCompleteCase& c, std::ostream* os) {
  *os << c.Name;
}

class PathTabAfterAFailedComplete : public PathTabOnTheView,
                                    public ::testing::WithParamInterface<AfterFailedCompleteCase> {};

// The reason speaks of the object and the paths of that moment: once they are another
// object's, or undo or redo changed them, it is not shown any more.
TEST_P(PathTabAfterAFailedComplete, TheReasonGoesWhenTheDocumentChangesUnderIt) {
  form_->Assets = std::make_unique<TEditorAssets>();
  form_->Assets->TemplateList.Context = &form_->Device.Context;  // as a first activation sets it
  QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
  form_->Document.SelectedPath = 2;
  form_->RefreshFields();
  QTest::mouseClick(Control<QPushButton>("Button6"), Qt::LeftButton);
  ClickAt(MarkerPixel(0));
  ASSERT_EQ(form_->statusBar()->currentMessage().toStdString().rfind(CompleteFailurePrefix, 0), 0u);

  GetParam().GoOn(*form_);
  EXPECT_FALSE(form_->statusBar()->currentMessage().startsWith(CompleteFailurePrefix))
      << form_->statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(form_->PathTab->Message().empty());
}

void UndoTheCreate(Tform_objedit& form) {
  form.Undo1->trigger();
}

void FailAgainAndRedoTheCreate(Tform_objedit& form) {
  form.Undo1->trigger();
  form.Document.CompleteMode = true;
  form.PathTab->PanelLeftClick(TPathPointer{size_t(0), std::nullopt}, TKeyModifiers{});
  ASSERT_FALSE(form.PathTab->Message().empty());
  form.Redo1->trigger();
}

void LoadAnotherObjectWithoutSaving(Tform_objedit& form) {
  const std::string file = ToContentPath(
      (std::filesystem::temp_directory_path() / ("zarv_pathtab_" + std::to_string(::getpid()) + ".sco"))
          .string());
  std::ofstream(ToOsPath(file)) << "[path]\n0\n0\n0\n0\n0\n10\n0\n0\n0\n3\n0\n0\n";
  ScriptedPrompter no;
  no.Answers = {PromptAnswer::No};
  const ScopedPrompter scoped(no);
  form.OpenObjectFile(file);
  std::filesystem::remove(ToOsPath(file));
  ASSERT_EQ(form.Document.FileName, file);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathTabAfterAFailedComplete,
                         ::testing::Values(AfterFailedCompleteCase{"Undo", UndoTheCreate},
                                           AfterFailedCompleteCase{"Redo", FailAgainAndRedoTheCreate},
                                           AfterFailedCompleteCase{"LoadingAnotherObject",
                                                                   LoadAnotherObjectWithoutSaving}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zarv::tools::objedit
