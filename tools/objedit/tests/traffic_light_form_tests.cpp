/*
 * Tests the traffic-light window on its own and inside the editor. The fixture gives the window a
 * document holding two lights, two stop marks and one crossing path on light 1. It also passes an
 * execute callback that counts each command and runs it on the document's undo stack. Tests drive
 * fields, spin boxes, radio items and buttons, then check the light group, the stack and the
 * prompter's record. Further tests check the diagram's pixels, its bounded size for a huge period,
 * the window staying on the screen, playback driven by a fake clock, and opening the window from
 * the editor with its warning.
 */
#include "tools/objedit/traffic_light_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "platform/fs/content_path.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/common/test_on_display.h"
#include "tools/objedit/main_form.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

const std::string DemoFolder = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo");

// Period 60 s. North has a 5 s phase in state 0 followed by a 10 s phase in state 6, and east has
// one 20 s phase in state 9. Mark 0 is on light 0 at 10 s with jump time -1 (no jump). Mark 1 is
// on light 1 at 20 s, jumps to 40 s and has the approach flag set.
TAmpelGroup TwoLights() {
  TAmpelGroup group;
  group.CompletePeriod = 60;
  TAmpel north;
  north.Name = "north";
  north.Phases = {{5, 0}, {10, 6}};
  TAmpel east;
  east.Name = "east";
  east.Phases = {{20, 9}};
  group.Lights = {north, east};
  group.Marks = {TAmpelMark{0, 10, -1, false}, TAmpelMark{1, 20, 40, true}};
  return group;
}

// Masks off alpha so the comparisons use 0xRRGGBB.
uint32_t Rgb(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

// The window on a document of its own; edits run on the document's history.
class TrafficLightForm : public ::testing::Test {
 protected:
  // Path 0 uses light 1, so deleting that light has a path to update.
  void SetUp() override {
    TestApplication("zarv_objedit_tests");
    document_.Object = std::make_unique<TComplMapObj>(document_.Content);
    document_.Object->TrafficLights = TwoLights();
    TObjectPathInfo path;
    path.TrafficLight = 1;
    document_.Object->CrossingPaths = {path};
    // This callback does not advance the document revision; it only counts the command and runs
    // it.
    form_ = std::make_unique<TForm_ampeledit>(document_, [this](std::unique_ptr<TEditCommand> command) {
      ++executed_;
      return document_.UndoStack.Execute(std::move(command)).Done;
    });
    form_->RefreshLights();
    form_->DrawTimeline();
  }

  // A live reference into the document, so checks see edits and undos directly.
  TAmpelGroup& Group() { return document_.Object->TrafficLights; }

  // Selecting all and then typing replaces the text through key events, which tints the field.
  void Type(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // A synthetic focus-out runs the field's commit-on-leave without a shown window.
  void Leave(QLineEdit* edit) {
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leave);
  }
  // Both the "changed" property and the changed base colour must be set.
  static bool Tinted(const QLineEdit* edit) {
    return edit->property("changed").toBool() && edit->palette().color(QPalette::Base) == ChangedFieldColor;
  }

  // setText does not tint; Return applies every field of the window at once.
  void PressEnter(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
  TEditorDocument document_;
  std::unique_ptr<TForm_ampeledit> form_;
  // Counts commands handed to the callback, including any the stack does not perform.
  int executed_ = 0;
};

// The 13 radio items are phase states 0 to 12, each labelled with its number.
TEST_F(TrafficLightForm, ControlsUnderTheirDesignerNames) {
  EXPECT_EQ(form_->windowTitle(), "Traffic Lights Edit");
  for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"})
    EXPECT_NE(form_->findChild<QLineEdit*>(name), nullptr) << name;
  for (const char* name : {"UpDown1", "UpDown2", "UpDown3"})
    EXPECT_NE(form_->findChild<QSpinBox*>(name), nullptr);
  for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6"})
    EXPECT_NE(form_->findChild<QPushButton*>(name), nullptr) << name;
  EXPECT_EQ(form_->Button2->text(), "New");
  EXPECT_EQ(form_->Button1->text(), "Del.");
  EXPECT_EQ(form_->RadioGroup1->title(), "Traffic Light Phase");
  ASSERT_EQ(form_->RadioGroup1Items->buttons().size(), 13);
  EXPECT_EQ(form_->RadioGroup1Items->button(3)->text(), "3: Yel (R=>G)");
  EXPECT_EQ(form_->RadioGroup1Items->button(12)->text(), "12: Off");
  EXPECT_EQ(form_->CheckBox1->text(), "Stop/Jump if NO Approach (else IF Approach)");
  EXPECT_EQ(form_->CheckBox2->text(), "Jump to time:");
  EXPECT_EQ(form_->findChild<QWidget*>("Image1"), form_->Image1);
  EXPECT_EQ(form_->PlayButton->text(), "Play");
}

// Edit1 is the period, Edit4 the current light's name, Edit5 its current phase's duration and
// Edit9 the current mark's time.
TEST_F(TrafficLightForm, RefreshShowsTheSystemAndEditsNothing) {
  EXPECT_EQ(form_->Edit1->text(), "60.000");
  EXPECT_EQ(form_->Edit4->text(), "north");
  EXPECT_EQ(form_->Edit5->text(), "5.000");
  EXPECT_TRUE(form_->RadioGroup1Items->button(0)->isChecked());
  EXPECT_EQ(form_->UpDown1->maximum(), 1);
  EXPECT_EQ(form_->Edit9->text(), "10.0");
  EXPECT_FALSE(form_->CheckBox2->isChecked());
  EXPECT_FALSE(form_->Edit7->isEnabled());

  // The user moves to the second mark: its boxes are ticked by the refresh, and nothing
  // is stored by that.
  form_->UpDown3->setValue(1);
  EXPECT_TRUE(form_->CheckBox1->isChecked());
  EXPECT_TRUE(form_->CheckBox2->isChecked());
  EXPECT_EQ(form_->Edit7->text(), "40.0");
  form_->UpDown2->setValue(1);
  EXPECT_TRUE(form_->RadioGroup1Items->button(6)->isChecked());
  EXPECT_EQ(executed_, 0);
  EXPECT_EQ(document_.UndoStack.Count(), 0u);
  EXPECT_FALSE(document_.Modified());
}

// With no lights and no marks, only the period, New light (Button2) and New mark (Button5) are
// enabled. Edit9 and Edit6 show the placeholders "0" and "-1".
TEST_F(TrafficLightForm, WithoutLightsOnlyPeriodAndMarksAreEnabled) {
  Group().Lights.clear();
  Group().Marks.clear();
  form_->RefreshLights();
  for (QWidget* w : std::initializer_list<QWidget*>{
           form_->UpDown1, form_->Edit2, form_->Edit4, form_->Button1, form_->UpDown2, form_->Edit3,
           form_->RadioGroup1, form_->Button4, form_->Button3, form_->UpDown3, form_->Edit8, form_->Edit6,
           form_->CheckBox1, form_->CheckBox2, form_->Edit7})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(form_->Edit1->isEnabled());
  EXPECT_TRUE(form_->Button2->isEnabled());
  EXPECT_TRUE(form_->Button5->isEnabled());
  EXPECT_EQ(form_->Edit9->text(), "0");
  EXPECT_EQ(form_->Edit6->text(), "-1");
  for (QAbstractButton* item : form_->RadioGroup1Items->buttons()) EXPECT_FALSE(item->isChecked());
}

// Enter in Edit1 stores the name typed in Edit4 as well, all as one command. The diagram width
// follows the period: 1201 for 90 s, as 901 is for 60 s (300 + 10 per second + 1).
TEST_F(TrafficLightForm, EnterStoresTheFieldsAsOneUndoableEdit) {
  form_->Edit4->setText("west");
  PressEnter(form_->Edit1, "90");
  EXPECT_EQ(Group().CompletePeriod, 90);
  EXPECT_EQ(Group().Lights[0].Name, "west");
  EXPECT_EQ(document_.UndoStack.Count(), 1u);
  EXPECT_EQ(form_->Timeline.Width, 1201);
  ASSERT_TRUE(document_.UndoStack.Undo().Done);
  EXPECT_EQ(Group().CompletePeriod, 60);
  EXPECT_EQ(Group().Lights[0].Name, "north");
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(TrafficLightForm, AChangedFieldIsTintedUntilLeavingItAppliesItAsOneStep) {
  // More decimals than shown: the period the user does not touch keeps them.
  Group().CompletePeriod = 60.0004f;
  form_->RefreshLights();
  struct Case {
    QLineEdit* Field;
    const char* Typed;
    const char* Shown;
  };
  for (const Case& c : {Case{form_->Edit5, "7.5", "7.500"}, Case{form_->Edit4, "west", "west"},
                        Case{form_->Edit9, "12", "12.0"}, Case{form_->Edit6, "1", "1"}}) {
    SCOPED_TRACE(c.Field->objectName().toStdString());
    const size_t before = document_.UndoStack.Count();
    Type(c.Field, c.Typed);
    EXPECT_TRUE(Tinted(c.Field));
    // Saving a screenshot is optional and only happens for Edit5 when the variable is set.
    if (const char* shot = std::getenv("ZARV_LIGHTS_CHANGED_SCREENSHOT"); shot && c.Field == form_->Edit5)
      form_->grab().save(shot);
    EXPECT_EQ(document_.UndoStack.Count(), before);
    Leave(c.Field);
    EXPECT_EQ(c.Field->text(), c.Shown);
    EXPECT_FALSE(Tinted(c.Field));
    EXPECT_EQ(document_.UndoStack.Count(), before + 1);
  }
  EXPECT_EQ(Group().Lights[0].Phases[0].Duration, 7.5f);
  EXPECT_EQ(Group().Lights[0].Name, "west");
  EXPECT_EQ(Group().Marks[0].Time, 12);
  EXPECT_EQ(Group().Marks[0].Light, 1);
  EXPECT_EQ(Group().CompletePeriod, 60.0004f);
  // Leaving fields the user did not change writes nothing.
  for (QLineEdit* edit : {form_->Edit1, form_->Edit4, form_->Edit5, form_->Edit6, form_->Edit9}) Leave(edit);
  // Four changed fields gave four commands; leaving the unchanged ones added none.
  EXPECT_EQ(document_.UndoStack.Count(), 4u);
  EXPECT_TRUE(prompter_.Messages.empty());
}

// Esc restores the shown "5.000" and clears the tint, so leaving the field stores nothing.
TEST_F(TrafficLightForm, EscPutsTheStoredValueBackAndAnotherLightShowsItsOwn) {
  Type(form_->Edit5, "9");
  QTest::keyClick(form_->Edit5, Qt::Key_Escape);
  EXPECT_EQ(form_->Edit5->text(), "5.000");
  EXPECT_FALSE(Tinted(form_->Edit5));
  Leave(form_->Edit5);
  EXPECT_EQ(Group().Lights[0].Phases[0].Duration, 5);
  // Text typed for one light is not left standing for the next.
  Type(form_->Edit4, "renamed");
  form_->UpDown1->setValue(1);
  EXPECT_EQ(form_->Edit4->text(), "east");
  EXPECT_FALSE(Tinted(form_->Edit4));
  EXPECT_EQ(document_.UndoStack.Count(), 0u);
}

// Fields apply in order, so the period 75 and the name are stored before "five" fails. The
// duration then stays 5, and its field shows the stored value again.
TEST_F(TrafficLightForm, ABadNumberShowsFormatErrorAndKeepsWhatCameBefore) {
  form_->Edit1->setText("75");
  form_->Edit4->setText("renamed");
  PressEnter(form_->Edit5, "five");
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Format error!");
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Error);
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::Cancel);
  EXPECT_EQ(Group().CompletePeriod, 75);
  EXPECT_EQ(Group().Lights[0].Name, "renamed");
  EXPECT_EQ(Group().Lights[0].Phases[0].Duration, 5);
  EXPECT_EQ(form_->Edit5->text(), "5.000");
}

// Enter stores both Edit6 and Edit9 as one command. 12.25 is stored as 12.3, and the three clicks
// add one command each, making four.
TEST_F(TrafficLightForm, MarkFieldsAndBoxes) {
  form_->UpDown3->setValue(0);
  form_->Edit6->setText("1");
  PressEnter(form_->Edit9, "12.25");
  EXPECT_EQ(Group().Marks[0].Light, 1);
  EXPECT_FLOAT_EQ(Group().Marks[0].Time, 12.3f);  // the one decimal the file keeps, rounded as it writes
  form_->CheckBox2->click();
  EXPECT_EQ(Group().Marks[0].JumpTime, 5);
  EXPECT_EQ(form_->Edit7->text(), "5.0");
  EXPECT_TRUE(form_->Edit7->isEnabled());
  form_->CheckBox1->click();
  EXPECT_TRUE(Group().Marks[0].OnlyIfNoApproach);
  form_->RadioGroup1Items->button(9)->click();
  EXPECT_EQ(Group().Lights[0].Phases[0].State, 9);
  EXPECT_EQ(document_.UndoStack.Count(), 4u);
}

// Button is the object name of the delete button, and Question is the exact warning text that
// button shows.
struct DeleteCase {
  const char* Name;
  const char* Button;
  const char* Question;
};

// Test names and failure messages show the case by its name.
void PrintTo(const DeleteCase& c, std::ostream* os) {
  *os << c.Name;
}

class TrafficLightDelete : public TrafficLightForm, public ::testing::WithParamInterface<DeleteCase> {};

// The counts are joined into a string, starting as "212" (2 lights, 2 marks, 2 phases on light 0).
// Deleting light 0 gives "121", deleting a phase "211" and deleting a mark "202", so every case
// changes it. The answer No adds no command; Yes adds one, and undo restores all three counts.
TEST_P(TrafficLightDelete, AsksFirstAndNoKeepsEverything) {
  auto* button = form_->findChild<QPushButton*>(GetParam().Button);
  ASSERT_NE(button, nullptr);
  const std::string before = std::to_string(Group().Lights.size()) + std::to_string(Group().Marks.size()) +
                             std::to_string(Group().Lights[0].Phases.size());
  prompter_.Answers = {PromptAnswer::No, PromptAnswer::Yes};
  button->click();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, GetParam().Question);
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesNo);
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Warning);
  EXPECT_EQ(document_.UndoStack.Count(), 0u);
  button->click();
  EXPECT_EQ(document_.UndoStack.Count(), 1u);
  const std::string after = std::to_string(Group().Lights.size()) + std::to_string(Group().Marks.size()) +
                            std::to_string(Group().Lights[0].Phases.size());
  EXPECT_NE(after, before);
  ASSERT_TRUE(document_.UndoStack.Undo().Done);
  form_->RefreshLights();
  EXPECT_EQ(Group().Lights.size(), 2u);
  EXPECT_EQ(Group().Marks.size(), 2u);
  EXPECT_EQ(Group().Lights[0].Phases.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrafficLightDelete,
    ::testing::Values(
        DeleteCase{"Light", "Button1", "Do you really want to delete the actual traffic light?"},
        DeleteCase{"Phase", "Button4", "Do you really want to delete the actual traffic light phase?"},
        DeleteCase{"Mark", "Button6", "Do you really want to delete the actual stop marking?"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Deleting light 1 sets both the path's and mark 1's light to -1, and the current light falls back
// to 0.
TEST_F(TrafficLightForm, DeletingALightLetsThePathsThatUsedItUseNone) {
  form_->UpDown1->setValue(1);
  prompter_.Answers = {PromptAnswer::Yes};
  form_->Button1->click();
  EXPECT_EQ(document_.Object->CrossingPaths[0].TrafficLight, -1);
  EXPECT_EQ(Group().Marks[1].Light, -1);
  EXPECT_EQ(form_->UpDown1->value(), 0);
  EXPECT_EQ(form_->Edit4->text(), "north");
}

// A new light goes after the current one, at index 1. It has no phases, so the phase radio group
// is disabled until New phase adds one. The new mark likewise lands at index 1, after mark 0, and
// each click is one command.
TEST_F(TrafficLightForm, NewElementsComeAfterTheCurrentOne) {
  form_->Button2->click();
  EXPECT_EQ(Group().Lights[1].Name, "new");
  EXPECT_EQ(form_->UpDown1->value(), 1);
  EXPECT_EQ(form_->Edit4->text(), "new");
  EXPECT_FALSE(form_->RadioGroup1->isEnabled());
  form_->Button3->click();
  EXPECT_EQ(Group().Lights[1].Phases.size(), 1u);
  EXPECT_TRUE(form_->RadioGroup1->isEnabled());
  form_->Button5->click();
  EXPECT_EQ(Group().Marks.size(), 3u);
  EXPECT_EQ(form_->UpDown3->value(), 1);
  EXPECT_EQ(form_->Edit9->text(), "1.0");
  EXPECT_EQ(document_.UndoStack.Count(), 3u);
}

// 901 = 300 + 60 s × 10 + 1. Under that scale the stop mark at 10 s falls at x 400.
TEST_F(TrafficLightForm, TheDiagramIsPaintedOnImage1) {
  const QImage image = form_->Image1->grab().toImage();
  ASSERT_EQ(image.width(), 901);
  ASSERT_EQ(image.height(), 61);
  EXPECT_EQ(Rgb(image, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 330, 20), 0xFF0000u);  // the current phase, unblended
  EXPECT_EQ(Rgb(image, 600, 20), 0x80CA94u);  // green blended to (128, 202, 148)
  EXPECT_EQ(Rgb(image, 300, 20), 0x000000u);  // outline
  EXPECT_EQ(Rgb(image, 520, 50), 0xFFFF80u);  // the other light's yellow, blended
  EXPECT_EQ(Rgb(image, 400, 25), 0xC80000u);  // the stop mark at 10 s
}

// 2000 lights and a period of 1e30 would make a huge diagram; instead both widget sides are
// clamped to TimelineMaxCoordinate.
TEST_F(TrafficLightForm, ATypedHugePeriodKeepsTheDiagramBounded) {
  Group().Lights.resize(2000, Group().Lights[0]);
  PressEnter(form_->Edit1, "1e30");
  EXPECT_EQ(Group().CompletePeriod, 1e30f);
  EXPECT_EQ(form_->Image1->width(), TimelineMaxCoordinate);
  EXPECT_EQ(form_->Image1->height(), TimelineMaxCoordinate);
  // Only the exposed part is painted.
  const QImage corner = form_->Image1->grab(QRect(290, 0, 40, 30)).toImage();
  EXPECT_EQ(Rgb(corner, 20, 15), 0xFF0000u);
  EXPECT_TRUE(prompter_.Messages.empty());
}

// The window grows with a longer programme; it stays on the screen rather than pushing
// the end of the diagram past the screen's right edge. Under a real display, where the
// screen is wider than the window.
TEST(TrafficLightFormOnDisplay, GrowingWithTheDiagramKeepsTheWindowOnTheScreen) {
  // Without an X display there is nothing to place the window on.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  // When this returns false, this process does not run the test body.
  if (!RunOnDisplayHereOrInChild("zarv_objedit_tests", "TrafficLightFormOnDisplay",
                                 "GrowingWithTheDiagramKeepsTheWindowOnTheScreen")) {
    return;
  }
  ScriptedPrompter prompter;
  ScopedPrompter scoped(prompter);
  TEditorDocument document;
  document.Object = std::make_unique<TComplMapObj>(document.Content);
  document.Object->TrafficLights = TwoLights();
  TForm_ampeledit form(document, [&document](std::unique_ptr<TEditCommand> command) {
    return document.UndoStack.Execute(std::move(command)).Done;
  });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Whatever the screen's size: the window starts with its right edge close to the screen's.
  const QRect screen = form.screen()->availableGeometry();
  const int startWidth = form.frameGeometry().width();
  ASSERT_LT(startWidth, screen.width() - 20);
  const int startLeft = screen.right() - startWidth - 10;
  form.move(startLeft, screen.top() + 10);
  ASSERT_TRUE(WaitFor([&] { return form.frameGeometry().left() == startLeft; }));

  // A 500 s period widens the diagram, so the window grows. It must then shift left rather than
  // run past the right edge, keeping its top.
  form.Edit1->setText("500");
  QTest::keyClick(form.Edit1, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return form.frameGeometry().width() > startWidth + 20; }));
  WaitFor([&] { return form.frameGeometry().right() <= screen.right(); });
  const QRect shown = form.frameGeometry();
  EXPECT_LE(shown.right(), screen.right()) << shown.x() << " + " << shown.width() << " on " << screen.width();
  EXPECT_GE(shown.left(), screen.left());
  EXPECT_EQ(shown.top(), screen.top() + 10);
}

// Window is the frame before placement; Expected is the top-left corner PositionOnScreen should
// return.
struct OnScreenCase {
  const char* Name;
  QRect Window;
  QPoint Expected;
};

void PrintTo(const OnScreenCase& c, std::ostream* os) {
  *os << c.Name;
}

class WindowOnScreen : public ::testing::TestWithParam<OnScreenCase> {};

// On a 1600×1000 screen, 519 + 1533 = 2052 passes the right edge, so x becomes 1600 - 1533 = 67.
// For PastTheBottom, 600 + 600 = 1200 gives y = 400. JustInside ends exactly at 1600 and does not
// move. A window wider than the screen, or one left of it, is pinned to 0.
TEST_P(WindowOnScreen, MovesOnlyAsFarAsNeeded) {
  const QRect screen(0, 0, 1600, 1000);
  EXPECT_EQ(PositionOnScreen(GetParam().Window, screen), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOnScreen,
    ::testing::Values(OnScreenCase{"Inside", QRect(100, 50, 900, 600), QPoint(100, 50)},
                      OnScreenCase{"JustInside", QRect(700, 400, 900, 600), QPoint(700, 400)},
                      OnScreenCase{"PastTheRightEdge", QRect(519, 151, 1533, 659), QPoint(67, 151)},
                      OnScreenCase{"PastTheBottom", QRect(100, 600, 900, 600), QPoint(100, 400)},
                      OnScreenCase{"WiderThanTheScreen", QRect(300, 10, 1700, 600), QPoint(0, 10)},
                      OnScreenCase{"LeftOfTheScreen", QRect(-50, -20, 900, 600), QPoint(0, 0)}),
    [](const auto& info) { return std::string(info.param.Name); });

// The fake clock makes playback time equal to now. The slider counts tenths of a second (7.5 s is
// 75, and 300 is 30 s), and the playhead's x is 300 + 10 × 7.5 = 375.
TEST_F(TrafficLightForm, PlayRunsTheProgrammeAndTheSliderScrubs) {
  double now = 0;
  form_->Playback = TLightPlayback([&now] { return now; });
  int changes = 0;
  form_->PlaybackChanged = [&changes] { ++changes; };
  form_->PlayButton->click();
  EXPECT_TRUE(form_->Playback.Playing());
  EXPECT_TRUE(form_->PlayTimer->isActive());
  now = 7.5;
  form_->PlayTimerTimer();
  EXPECT_DOUBLE_EQ(form_->Playback.Time(), 7.5);
  EXPECT_EQ(form_->TimeSlider->value(), 75);
  // The hidden window redraws its diagram when it is shown; this one is drawn now.
  form_->DrawTimeline();
  EXPECT_EQ(form_->Timeline.Primitives.back().X1, 375);
  form_->TimeSlider->setValue(300);
  EXPECT_DOUBLE_EQ(form_->Playback.Time(), 30);
  form_->PlayButton->click();
  EXPECT_FALSE(form_->PlayTimer->isActive());
  EXPECT_GE(changes, 3);
  EXPECT_EQ(document_.UndoStack.Count(), 0u);
}

// Mark 0 stops when vehicles approach, so at 12 s the programme holds at the mark's 10 s. Once
// approach ends it runs on from 10 s, so one more clock second gives 11.
TEST_F(TrafficLightForm, AStopMarkHoldsThePlayedProgrammeWhileVehiclesApproach) {
  double now = 0;
  form_->Playback = TLightPlayback([&now] { return now; });
  form_->ApproachBox->click();  // the first mark stops "IF Approach"
  form_->PlayButton->click();
  now = 12;
  form_->PlayTimerTimer();
  EXPECT_DOUBLE_EQ(form_->Playback.Time(), 10);
  EXPECT_EQ(form_->PlayTimeLabel->text(), "10.0 s (stop)");
  form_->ApproachBox->click();
  now = 13;
  form_->PlayTimerTimer();
  EXPECT_DOUBLE_EQ(form_->Playback.Time(), 11);
  EXPECT_EQ(form_->PlayTimeLabel->text(), "11.0 s");
}

// The window inside the editor: opened from the menu, edits on the editor's history.
class TrafficLightsInEditor : public ::testing::Test {
 protected:
  // Each test builds its own editor, because windows differ per test.
  void SetUp() override { TestApplication("zarv_objedit_tests"); }
  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
};

// The window has no parent, so findChild on the main window finds the main window's own CheckBox1.
// Without an object, Edit18Click shows nothing and asks nothing.
TEST_F(TrafficLightsInEditor, TheWindowIsCreatedHiddenAndNeedsAnObject) {
  Tform_objedit form(DemoFolder);
  ASSERT_NE(form.TrafficLightForm, nullptr);
  EXPECT_FALSE(form.TrafficLightForm->isVisible());
  // A window of its own: its designer names never shadow the main window's.
  EXPECT_EQ(form.TrafficLightForm->parent(), nullptr);
  EXPECT_EQ(form.findChild<QCheckBox*>("CheckBox1"), form.CheckBox1);
  form.Edit18Click();
  EXPECT_TRUE(prompter_.Messages.empty());
}

// The zero-delay timer only runs once the event loop does. With Cancel the window never opens, so
// the timer fires during qWait and sees it hidden.
TEST_F(TrafficLightsInEditor, CancelOnTheWarningShowsNothing) {
  Tform_objedit form(DemoFolder);
  form.Document.Object = std::make_unique<TComplMapObj>(form.Document.Content);
  prompter_.Answers = {PromptAnswer::Cancel};
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = form.TrafficLightForm->isVisible();
    form.TrafficLightForm->reject();
  });
  form.Edit18Click();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text,
            "Warning: Your changes at the traffic light system will be set directly - you have no \"cancel\" "
            "button!");
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::OkCancel);
  EXPECT_FALSE(form.TrafficLightForm->isVisible());
  QTest::qWait(20);  // let the pending close run on nothing
  EXPECT_FALSE(shown);
}

// Ok opens the window modally. The timer then runs inside its loop, adds a light and accepts, and
// that edit lands on the editor's undo stack.
TEST_F(TrafficLightsInEditor, OkShowsTheWindowModallyAndItsEditsUndoInTheEditor) {
  Tform_objedit form(DemoFolder);
  form.Document.Object = std::make_unique<TComplMapObj>(form.Document.Content);
  form.Document.Object->TrafficLights = TwoLights();
  prompter_.Answers = {PromptAnswer::Ok};
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = form.TrafficLightForm->isVisible() && form.TrafficLightForm->isModal();
    if (const char* shot = std::getenv("ZARV_LIGHTS_SCREENSHOT")) form.TrafficLightForm->grab().save(shot);
    form.TrafficLightForm->Button2->click();
    form.TrafficLightForm->accept();
  });
  form.Edit18Click();
  EXPECT_TRUE(shown);
  // The warning keeps its words; the window's status line says every change can be undone.
  EXPECT_EQ(form.TrafficLightForm->StatusLabel->objectName(), "StatusLabel");
  EXPECT_TRUE(form.TrafficLightForm->StatusLabel->text().contains("can be undone"));
  EXPECT_EQ(form.Document.Object->TrafficLights.Lights.size(), 3u);
  EXPECT_TRUE(form.Modified());
  EXPECT_EQ(form.Undo1->text(), "Undo New Traffic Light");
  form.Undo1->trigger();
  EXPECT_EQ(form.Document.Object->TrafficLights.Lights.size(), 2u);
  EXPECT_FALSE(form.Modified());
}

// The car path on light 0 is red at 0 s and green at 6 s, in the second phase. The rail path has
// no strip colour. Pausing clears the strip colours and leaves the object unmodified.
TEST_F(TrafficLightsInEditor, ThePlayToggleOfTheViewColoursThePathsByTheirLights) {
  Tform_objedit form(DemoFolder);
  form.Document.Object = std::make_unique<TComplMapObj>(form.Document.Content);
  form.Document.Object->TrafficLights = TwoLights();
  TObjectPathInfo car;
  car.Length = 10;
  car.PathType = 0;
  car.TrafficLight = 0;
  TObjectPathInfo rail = car;
  rail.PathType = 2;
  form.Document.Object->CrossingPaths = {car, rail};
  form.Document.ObjectChangedDirectly();
  double now = 0;
  form.TrafficLightForm->Playback = TLightPlayback([&now] { return now; });
  EXPECT_TRUE(form.Overlay.StripColors.empty());

  auto* play = form.findChild<QPushButton*>("ViewPlayButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->text(), "Play");
  play->click();
  EXPECT_TRUE(form.TrafficLightForm->Playback.Playing());
  // Both buttons say what a click does now.
  EXPECT_EQ(play->text(), "Pause");
  EXPECT_EQ(form.TrafficLightForm->PlayButton->text(), "Pause");
  ASSERT_EQ(form.Overlay.StripColors.size(), 2u);
  EXPECT_EQ(form.Overlay.StripColors[0], D3DCOLOR_XRGB(255, 0, 0));
  EXPECT_FALSE(form.Overlay.StripColors[1]);
  now = 6;
  form.TrafficLightForm->PlayTimerTimer();
  EXPECT_EQ(form.Overlay.StripColors[0], D3DCOLOR_XRGB(0, 150, 40));
  EXPECT_EQ(form.LightPlayControls->TimeSlider->value(), 60);
  play->click();
  EXPECT_FALSE(form.TrafficLightForm->Playback.Playing());
  EXPECT_EQ(play->text(), "Play");
  EXPECT_EQ(form.TrafficLightForm->PlayButton->text(), "Play");
  EXPECT_TRUE(form.Overlay.StripColors.empty());
  EXPECT_FALSE(form.Modified());
}

}  // namespace
}  // namespace zarv::tools::objedit
