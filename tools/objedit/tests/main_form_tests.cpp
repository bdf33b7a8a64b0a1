/*
 * Tests of the object editor window on the demo folder, without a copy and mostly without an
 * object: the designer names of its controls, the zoom slider and wheel, the blink timer, undo and
 * redo through the menu, failing edits, the close and quit questions, mouse handling before any
 * frame, one run under a real display, and the program's command-line start. Most tests build a
 * Tform_objedit directly and never call FormActivate, so there is no device and nothing can be
 * opened. Every question the form asks goes to the fixture's scripted prompter, which records the
 * message and hands out the queued answers in order.
 */
#include "tools/objedit/main_form.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/foundation/content_context.h"
#include "engine/render/d3d_init.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/device/render_backend.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/common/test_drop.h"
#include "tools/common/test_on_display.h"
#include "tools/common/test_program_run.h"
#include "tools/objedit/core/object_warnings.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The demo folder in the source tree itself, not a temporary copy; no test here saves, so its
// files stay as they are.
const std::string DemoFolder = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo");

// Appends a number to a list, as an edit of a document would.
std::unique_ptr<TEditCommand> AppendCommand(std::vector<int>& values, int value) {
  // The command's name becomes the menu text ("Undo Append"); the function copies the old list and
  // returns a new one, so undo can put the old value back.
  return MakeValueCommand("Append", values, [value](const std::vector<int>& old) {
    std::vector<int> next = old;
    next.push_back(value);
    return next;
  });
}

// prompter_ is declared before scoped_, so it is built first and destroyed last, and it outlives
// the scope that routes the form's questions to it.
class MainForm : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication("zarv_objedit_tests"); }
  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
};

TEST_F(MainForm, ControlsUnderTheirDesignerNames) {
  Tform_objedit form(DemoFolder);
  EXPECT_EQ(form.windowTitle(), "Zarv Kreuvo");
  // The objects are looked up by their object names, so these names must survive any rework of the
  // window.
  for (const char* name : {"MainMenu1", "Panel1", "PageControl1", "view_zoom", "CheckBox1", "Timer1"}) {
    EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name;
  }
  for (const char* name : {"Load1", "Save1", "Edit18", "Undo1", "Redo1"}) {
    EXPECT_NE(form.findChild<QAction*>(name), nullptr) << name;
  }
  EXPECT_EQ(form.Load1->text(), "Load...");
  EXPECT_EQ(form.Load1->shortcut(), QKeySequence("Ctrl+L"));
  EXPECT_EQ(form.Save1->text(), "Save");
  EXPECT_EQ(form.Save1->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(form.Quit1->text(), "Quit");
  EXPECT_EQ(form.Quit1->shortcut(), QKeySequence("Ctrl+Q"));
  EXPECT_TRUE(form.Object1->actions().contains(form.Quit1));
  EXPECT_EQ(form.ZoomLabel->buddy(), form.view_zoom);
  EXPECT_FALSE(form.ZoomLabel->text().isEmpty());
  EXPECT_EQ(form.Object1->title(), "Object");
  EXPECT_EQ(form.TrafficLights1->title(), "Traffic Lights");
  EXPECT_EQ(form.Edit18->text(), "Edit");

  // The tab order matters: index 1 is the view tab used below, and PathEditTab, ViewTab and
  // TemplatesTab name these positions elsewhere.
  ASSERT_EQ(form.PageControl1->count(), 3);
  EXPECT_EQ(form.PageControl1->tabText(0), "Path Edit");
  EXPECT_EQ(form.PageControl1->tabText(1), "View");
  EXPECT_EQ(form.PageControl1->tabText(2), "Spline Templates");
  EXPECT_EQ(form.PageControl1->tabPosition(), QTabWidget::West);

  EXPECT_EQ(form.view_zoom->orientation(), Qt::Vertical);
  EXPECT_EQ(form.view_zoom->minimum(), 1);
  EXPECT_EQ(form.view_zoom->maximum(), 3000);
  EXPECT_EQ(form.view_zoom->value(), 1000);
  EXPECT_EQ(form.CheckBox1->text(), "True width of paths");
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_EQ(form.Timer1->interval(), 500);
  // Nothing is selected, so nothing blinks: the timer rests until something is.
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(form.OpenDialog1.Filter, "Scenery Objects (*.sco)|*.sco");
  EXPECT_EQ(form.OpenDialog1.DefaultExt, "*.sco");
  EXPECT_EQ(form.OpenDialog2.Filter, "Splines (*.sli)|*.sli");
  EXPECT_EQ(form.OpenDialog2.DefaultExt, "*.sli");
  EXPECT_TRUE(form.Panel1->hasMouseTracking());
  EXPECT_FALSE(form.Modified());
}

TEST_F(MainForm, TheZoomSliderSetsTheCameraDistance) {
  Tform_objedit form(DemoFolder);
  // The slider value is ten times the distance: 1000 gives 100 m, 1 gives 0.1 m and 3000 gives 300
  // m.
  EXPECT_FLOAT_EQ(form.View.Camera.Camera().Distance, 100.0f);
  form.view_zoom->setValue(1);
  EXPECT_FLOAT_EQ(form.View.Camera.Camera().Distance, 0.1f);
  form.view_zoom->setValue(3000);
  EXPECT_FLOAT_EQ(form.View.Camera.Camera().Distance, 300.0f);
}

TEST_F(MainForm, TheTimerBlinks) {
  Tform_objedit form(DemoFolder);
  EXPECT_FALSE(form.Blink.BlinkOn);
  // One tick of the timer flips BlinkOn from off to on.
  form.Timer1Timer();
  EXPECT_TRUE(form.Blink.BlinkOn);
}

TEST_F(MainForm, UndoAndRedoThroughTheMenu) {
  Tform_objedit form(DemoFolder);
  std::vector<int> values;
  EXPECT_FALSE(form.Undo1->isEnabled());
  EXPECT_FALSE(form.Redo1->isEnabled());
  // Modified follows the undo stack: after the undo below, the form counts as unmodified again,
  // and after the redo it is modified once more.
  ASSERT_TRUE(form.ExecuteCommand(AppendCommand(values, 4)));
  EXPECT_TRUE(form.Modified());
  EXPECT_TRUE(form.Undo1->isEnabled());
  EXPECT_EQ(form.Undo1->text(), "Undo Append");
  EXPECT_EQ(form.Undo1->shortcut(), QKeySequence("Ctrl+Z"));
  // Redo carries two shortcuts, and their order is part of what is checked.
  EXPECT_EQ(form.Redo1->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));

  form.Undo1->trigger();
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(form.Modified());
  EXPECT_TRUE(form.Redo1->isEnabled());
  EXPECT_EQ(form.Redo1->text(), "Redo Append");
  form.Redo1->trigger();
  EXPECT_EQ(values, std::vector<int>{4});
  EXPECT_TRUE(form.Modified());
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(MainForm, AFailingEditIsShownAndChangesNothing) {
  Tform_objedit form(DemoFolder);
  std::vector<int> values{1};
  // A throwing command leaves the list untouched and returns false; the exception text is shown
  // verbatim, untranslated, under the window's caption.
  EXPECT_FALSE(
      form.ExecuteCommand(MakeValueCommand("Bad", values, [](const std::vector<int>&) -> std::vector<int> {
        throw std::runtime_error("'1,5' ist kein gültiger Gleitkommawert");
      })));
  EXPECT_EQ(values, std::vector<int>{1});
  EXPECT_FALSE(form.Modified());
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "'1,5' ist kein gültiger Gleitkommawert");
  EXPECT_EQ(prompter_.Messages[0].Caption, "Zarv Kreuvo");
}

TEST_F(MainForm, ClosingUnmodifiedAsksWhetherToClose) {
  Tform_objedit form(DemoFolder);
  // Answers are used up in order: Cancel makes the first query refuse the close, Yes lets the
  // second one pass.
  prompter_.Answers = {PromptAnswer::Cancel, PromptAnswer::Yes};
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_TRUE(form.FormCloseQuery());
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Do you really want to close?");
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesCancel);
}

TEST_F(MainForm, QuitAsksWhatClosingAsks) {
  Tform_objedit form(DemoFolder);
  prompter_.Answers = {PromptAnswer::Cancel, PromptAnswer::Yes};
  // Quit asks the same question as closing; with the same answers nothing is asserted but the two
  // messages.
  form.Quit1->trigger();
  form.Quit1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Do you really want to close?");
  EXPECT_EQ(prompter_.Messages[1].Text, "Do you really want to close?");
}

// The wheel moves the zoom slider as the user would: forward brings the camera closer.
TEST_F(MainForm, TheMouseWheelZoomsLikeTheSlider) {
  Tform_objedit form(DemoFolder);
  // A delta of 120 is one notch of a usual wheel.
  const auto wheel = [&form](int delta) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Panel1, &event);
  };
  ASSERT_EQ(form.view_zoom->value(), 1000);
  // One notch forward lowers the slider by 100: 1000 becomes 900, so the distance goes from 100 m
  // to 90 m.
  wheel(120);
  EXPECT_EQ(form.view_zoom->value(), 900);
  EXPECT_FLOAT_EQ(form.View.Camera.Camera().Distance, 90.0f);
  wheel(-120);
  EXPECT_EQ(form.view_zoom->value(), 1000);
  // A hundred notches would pass below zero; the slider stops at its minimum of 1, and likewise at
  // 3000 after two hundred notches back.
  for (int i = 0; i < 100; ++i) wheel(120);
  EXPECT_EQ(form.view_zoom->value(), 1);
  for (int i = 0; i < 200; ++i) wheel(-120);
  EXPECT_EQ(form.view_zoom->value(), 3000);
  // The screenshot is taken only when this environment variable names a file.
  if (const char* shot = std::getenv("ZARV_VIEWTAB_SCREENSHOT")) {
    form.PageControl1->setCurrentIndex(1);
    form.PageControl1->grab().save(shot);
  }
}

TEST_F(MainForm, ClosingAfterAnEditAsksWhetherToSave) {
  Tform_objedit form(DemoFolder);
  std::vector<int> values;
  form.ExecuteCommand(AppendCommand(values, 1));
  // Cancel keeps the window; "Yes" cannot save without an object, so the edits stay too.
  prompter_.Answers = {PromptAnswer::Cancel, PromptAnswer::Yes, PromptAnswer::No};
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_TRUE(form.FormCloseQuery());
  // Three messages for three queries: the save that failed without an object added no message box.
  ASSERT_EQ(prompter_.Messages.size(), 3u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Would you like to save before closing?");
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesNoCancel);
  // Undoing the edit brings back the plain question.
  form.Undo1->trigger();
  prompter_.Answers = {PromptAnswer::Cancel};
  form.FormCloseQuery();
  EXPECT_EQ(prompter_.Messages.back().Text, "Do you really want to close?");
}

TEST_F(MainForm, NoExceptionLeavesAnEventHandler) {
  Tform_objedit form(DemoFolder);
  // A mouse event on the view before any frame, with every button.
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton, Qt::BackButton}) {
    QTest::mousePress(form.Panel1, button, Qt::ControlModifier, QPoint(10, 10));
    QTest::mouseMove(form.Panel1, QPoint(20, 30));
    QTest::mouseRelease(form.Panel1, button, Qt::NoModifier, QPoint(20, 30));
  }
  // Only the middle button's drag turned the camera (10 px right, 20 px down).
  EXPECT_FLOAT_EQ(form.View.Camera.Camera().Yaw, 5.0f);
  // The drag turns 0.5 degrees per pixel: 10 px right gives a yaw of 5, and 20 px down takes the
  // pitch from -20 to -30.
  EXPECT_FLOAT_EQ(form.View.Camera.Camera().Pitch, -30.0f);
}

// Under a real display: the first activation makes the device on Panel1, loads the demo's
// helper files and draws grey frames with the axis marker in the middle; a middle-button
// drag turns the camera.
bool RunHereOrInChild(const char* testName) {
  // A false result means the body is not to run in this process, and the test returns at once.
  return RunOnDisplayHereOrInChild("zarv_objedit_tests", "MainFormOnDisplay", testName);
}

TEST(MainFormOnDisplay, DrawsTheEmptySceneAndTurnsTheCamera) {
  // Without an X display there is nothing to show the window on.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!RunHereOrInChild("DrawsTheEmptySceneAndTurnsTheCamera")) return;
  ScriptedPrompter prompter;
  ScopedPrompter scoped(prompter);
  // Opening objects can change the working folder, so it is put back after the block below, once
  // the form is destroyed.
  const std::filesystem::path previous = std::filesystem::current_path();
  {
    Tform_objedit form(DemoFolder);
    form.resize(800, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.Activated);
    ASSERT_TRUE(form.Assets);
    EXPECT_TRUE(form.Assets->Problems.empty()) << ::testing::PrintToString(form.Assets->Problems);
    EXPECT_TRUE(prompter.Messages.empty());
    // Frames come on request (as mouse moves and edits ask for them).
    ASSERT_TRUE(WaitFor([&] {
      form.Panel1->RequestFrame();
      return form.Panel1->FramesRendered() >= 3;
    }));

    const QImage frame = form.Panel1->grabFramebuffer();
    // The alpha byte is masked off; the corner is far from the marker and shows the grey
    // background.
    EXPECT_EQ(frame.pixel(5, 5) & 0xFFFFFF, 0x808080u);
    // The marker's yellow arm runs from the origin (the panel's centre) towards +z, away
    // from the camera: just above the centre.
    const int cx = frame.width() / 2;
    const int cy = frame.height() / 2;
    bool markerSeen = false;
    // The search box runs from 12 rows above the centre to 2 below and 3 columns to each side; any
    // pixel that is not grey counts as the marker.
    for (int y = cy - 12; y <= cy + 2 && !markerSeen; ++y) {
      for (int x = cx - 3; x <= cx + 3; ++x)
        markerSeen = markerSeen || (frame.pixel(x, y) & 0xFFFFFF) != 0x808080u;
    }
    EXPECT_TRUE(markerSeen);
    if (const char* shot = std::getenv("ZARV_OBJEDIT_SCREENSHOT")) {
      form.grab().save(shot);
      // A second picture close up, with the view tab showing.
      form.PageControl1->setCurrentIndex(1);
      // A slider value of 60 puts the camera 6 m away.
      form.view_zoom->setValue(60);
      const uint64_t before = form.Panel1->FramesRendered();
      ASSERT_TRUE(WaitFor([&] {
        form.Panel1->RequestFrame();
        return form.Panel1->FramesRendered() >= before + 3;
      }));
      form.grab().save(QString(shot) + ".near.png");
    }

    QTest::mousePress(form.Panel1, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent drag(QEvent::MouseMove, QPointF(160, 80), QPointF(160, 80), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.Panel1, &drag);
    QTest::mouseRelease(form.Panel1, Qt::MiddleButton, Qt::NoModifier, QPoint(160, 80));
    // 60 px right at 0.5 degrees per pixel gives a yaw of 30; 20 px up takes the pitch from -20 to
    // -10.
    EXPECT_FLOAT_EQ(form.View.Camera.Camera().Yaw, 30.0f);
    EXPECT_FLOAT_EQ(form.View.Camera.Camera().Pitch, -10.0f);
    // The turn drew a frame of its own: frames come when something changes.
    const uint64_t afterTurn = form.Panel1->FramesRendered();
    EXPECT_TRUE(WaitFor([&] { return form.Panel1->FramesRendered() > afterTurn; }));
    // With an object, the blink of the selected path on the path tab draws frames.
    form.OpenObjectFile(
        ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo/Sceneryobjects/Zarv_Demo/junction.sco"));
    ASSERT_TRUE(form.Document.HasObject());
    form.PageControl1->setCurrentIndex(PathEditTab);
    ASSERT_TRUE(form.BlinkShows());
    const uint64_t afterLoad = form.Panel1->FramesRendered();
    EXPECT_TRUE(WaitFor([&] { return form.Panel1->FramesRendered() > afterLoad; }));
    const uint64_t beforeBlink = form.Panel1->FramesRendered();
    // One timer tick flips the blink, and with a path selected on the path tab that draws a new
    // frame.
    form.Timer1Timer();
    EXPECT_TRUE(WaitFor([&] { return form.Panel1->FramesRendered() > beforeBlink; }));
    // Neither the blink nor the camera turn counts as an edit.
    EXPECT_FALSE(form.Document.Modified());
    form.Panel1->SetRenderFrame(nullptr);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace zarv::tools::objedit

namespace zarv::tools::objedit {
namespace {

// The help and unknown-option checks expect usage text with these pieces, and a start without a
// display, with or without --check, is refused.
TEST(ObjEditStart, HelpAndUnknownOptionsNeedNoDisplay) {
  ExpectUsageHandling("ZarvObjEdit", {"Usage: ZarvObjEdit", "--main-folder DIR", ".sco"});
  ExpectNoDisplayRefusal("ZarvObjEdit");
  ExpectNoDisplayRefusal("ZarvObjEdit", {"--check", "object.sco"});
}

TEST_F(MainForm, ObjectsCannotBeOpenedWithoutTheView) {
  // Without the first activation (no device) there is nothing to open into: the status
  // line says so, and nothing is asked.
  Tform_objedit form(DemoFolder);
  const std::string object = std::string(ZARV_SOURCE_DIR) + "/demo/none.sco";
  // The drop itself is accepted; the form then reports in the status line, quoting the path as
  // given, instead of asking anything.
  EXPECT_TRUE(DropFiles(&form, {object}));
  EXPECT_EQ(form.statusBar()->currentMessage().toStdString(),
            "\"" + object + "\" was not opened: the view could not be started.");
  // The dialog's title is set by the constructor, without any activation.
  EXPECT_EQ(form.OpenDialog1.Title, "Open Scenery Object");
  EXPECT_FALSE(form.Document.HasObject());
  EXPECT_FALSE(form.Edit18->isEnabled());
  EXPECT_FALSE(form.Save1->isEnabled());
  EXPECT_TRUE(prompter_.Messages.empty());
}

}  // namespace
}  // namespace zarv::tools::objedit
