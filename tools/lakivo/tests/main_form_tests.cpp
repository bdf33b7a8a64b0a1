/*
 * Drives the Lakivo window, TForm1, through a ScriptedPrompter that answers its open dialogs and
 * questions from queued answers and records each request and message for the checks. The fixtures
 * build a real 3 x 2 repaint on disk, so a click runs the full bake and the tests read the written
 * texture back. Answers are consumed in the order the window asks, and records pile up across
 * clicks on the same prompter. LakivoFeedback clears the settings so that the folder remembered by
 * one test cannot steer the dialogs of the next.
 */
#include "tools/lakivo/main_form.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/common/test_drop.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QSettings>
#include <QtTest/QTest>
#include "tools/lakivo/tests/lakivo_test_support.h"

namespace zarv::tools::lakivo {

using namespace zarv::platform;

namespace {

class LakivoWindow : public RepaintFolder {
 protected:
  void SetUp() override {
    RepaintFolder::SetUp();
    TestApplication("zarv_lakivo_tests");
    // A fully white mask and scale with zero offset make the result equal the painted bitmap per
    // channel: red 1 gives 1 x 1 + 0 = 1.
    Layout(3, 2, Argb(255, 10, 20, 30), Argb(255, 200, 0, 0), Argb(255, 255, 255, 255), 0,
           Argb(255, 255, 255, 255));
    WriteImage(root_ / "paint.bmp", 3, 2, [](int, int) { return Argb(0, 1, 2, 3); });
    // The two open dialogs are answered in the order the window asks: configuration, then bitmap.
    prompter_.OpenAnswers = {Path("paint.rpc"), Path("paint.bmp")};
  }
  ScriptedPrompter prompter_;
};

}  // namespace

TEST_F(LakivoWindow, ControlsAsDesigned) {
  TForm1 form;
  EXPECT_EQ(form.windowTitle(), "Lakivo 1.0a");
  auto* button = form.findChild<QPushButton*>("Button1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Convert");
  ASSERT_NE(form.findChild<QLabel*>("Image1"), nullptr);
  EXPECT_EQ(form.OpenDialog1.Filter, "Repaint Config File (*.rpc)|*.rpc");
  EXPECT_EQ(form.OpenDialog2.Filter, "Bitmap (*.bmp)|*.bmp");
}

TEST_F(LakivoWindow, ConvertClickBakesAfterYes) {
  ScopedPrompter scope(prompter_);
  prompter_.Answers = {PromptAnswer::Yes};
  TForm1 form;
  form.findChild<QPushButton*>("Button1")->click();
  // A click runs both open dialogs first, and the configuration's dialog uses its own filter.
  ASSERT_EQ(prompter_.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter_.OpenRequests[0].Filter, form.OpenDialog1.Filter);
  ASSERT_EQ(prompter_.Messages.size(), 1u);  // only the question: success says nothing
  EXPECT_EQ(prompter_.Messages[0].Text, "Convert this repaint?");
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Question);
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesNo);
  EXPECT_TRUE(form.LastBakeWritten);
  int w = 0, h = 0;
  // Bitmap RGB 1,2,3 passes through the white mask and scale unchanged, and the alpha image's red
  // 200 becomes the alpha.
  EXPECT_EQ(ReadImage(root_ / "paint.dds", w, h).at(0), Argb(200, 1, 2, 3));
  // The window shows an image of the bitmap's own size.
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(3, 2));
}

TEST_F(LakivoWindow, AnsweringNoShowsThePictureAndWritesNothing) {
  ScopedPrompter scope(prompter_);
  prompter_.Answers = {PromptAnswer::No};
  TForm1 form;
  form.Button1Click();
  // Answering No still leaves the picture shown; only the bake is skipped.
  EXPECT_FALSE(form.Image1->pixmap().isNull());
  EXPECT_FALSE(std::filesystem::exists(root_ / "paint.dds"));
}

TEST_F(LakivoWindow, CancellingADialogStopsAndAFailureIsShown) {
  ScopedPrompter scope(prompter_);
  // Cancelling the second dialog ends the run before the question is asked.
  prompter_.OpenAnswers = {Path("paint.rpc"), std::nullopt};
  TForm1 form;
  form.Button1Click();
  EXPECT_TRUE(prompter_.Messages.empty());

  // A bitmap that does not exist gets past the dialogs and the question, then fails in the bake.
  prompter_.OpenAnswers = {Path("paint.rpc"), Path("nothing.bmp")};
  prompter_.Answers = {PromptAnswer::Yes};
  form.Button1Click();
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  // Message 0 is the question; the error is the second message and names the missing file.
  EXPECT_EQ(prompter_.Messages[1].Icon, PromptIcon::Error);
  EXPECT_NE(prompter_.Messages[1].Text.find("nothing.bmp"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root_ / "nothing.dds"));
}

}  // namespace zarv::tools::lakivo

namespace zarv::tools::lakivo {
namespace {

class LakivoFeedback : public LakivoWindow {
 protected:
  void SetUp() override {
    LakivoWindow::SetUp();
    // The remembered folder lives in these settings; clearing them makes each test start from
    // nothing.
    QSettings("Zarv", "Lakivo").clear();
  }
};

TEST_F(LakivoFeedback, AfterABakeTheResultIsShownAndTheStatusNamesTheFile) {
  ScopedPrompter scope(prompter_);
  prompter_.Answers = {PromptAnswer::Yes};
  TForm1 form;
  auto* toggle = form.findChild<QCheckBox*>("ShowResultCheckBox");
  auto* status = form.findChild<QLabel*>("StatusLabel");
  ASSERT_NE(toggle, nullptr);
  ASSERT_NE(status, nullptr);
  // The result toggle stays disabled until something has been written.
  EXPECT_FALSE(toggle->isEnabled());
  form.Button1Click();
  ASSERT_TRUE(form.LastBakeWritten);
  EXPECT_EQ(status->text().toStdString(), "Written: " + Path("paint.dds"));
  EXPECT_TRUE(toggle->isEnabled());
  EXPECT_TRUE(toggle->isChecked());
  // The result (alpha 200 of 255) over the checkerboard's light square.
  const QImage shownResult = form.Image1->pixmap().toImage();
  const QRgb blended = shownResult.pixel(0, 0);
  // Light square 204, weight 55 = 255 - 200: (1 x 200 + 204 x 55) / 255 = 44 in integers, with 1
  // of slack for rounding.
  EXPECT_NEAR(qRed(blended), (1 * 200 + 204 * 55) / 255, 1);
  EXPECT_EQ(qAlpha(blended), 255);

  // The user's click switches to the painted bitmap and back.
  QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, toggle->height() / 2));
  EXPECT_FALSE(toggle->isChecked());
  // The expected image goes through the same QPixmap conversion as the window's picture, so the
  // two compare pixel for pixel.
  const QImage painted = QPixmap::fromImage(QImage(QString::fromStdString(Path("paint.bmp")))).toImage();
  EXPECT_EQ(form.Image1->pixmap().toImage(), painted);
  QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, toggle->height() / 2));
  EXPECT_EQ(form.Image1->pixmap().toImage().pixel(0, 0), blended);

  // Setting the box from code shows nothing else and runs nothing.
  toggle->setChecked(false);
  EXPECT_EQ(form.Image1->pixmap().toImage().pixel(0, 0), blended);
  // Still only the one question: changing the box from code prompted nothing.
  EXPECT_EQ(prompter_.Messages.size(), 1u);
}

TEST_F(LakivoFeedback, DialogsSayWhatToOpenAndStartWhereTheFilesAre) {
  ScopedPrompter scope(prompter_);
  // Answering No keeps these runs from writing anything; only the dialogs matter here.
  prompter_.Answers = {PromptAnswer::No};
  std::filesystem::create_directories(root_ / "paint");
  std::filesystem::copy_file(root_ / "paint.bmp", root_ / "paint" / "other.bmp");
  // The third answer cancels the later window's first dialog.
  prompter_.OpenAnswers = {Path("paint.rpc"), Path("paint/other.bmp"), std::nullopt};
  {
    // The block destroys the first window before the later one is made, so only the saved settings
    // can carry the folder over.
    TForm1 form;
    form.Button1Click();
  }
  ASSERT_EQ(prompter_.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter_.OpenRequests[0].Title, "Open Repaint Configuration");
  EXPECT_EQ(prompter_.OpenRequests[1].Title, "Open Painted Bitmap to Bake");
  EXPECT_EQ(prompter_.OpenRequests[1].InitialDir, root_.string());  // beside the .rpc just chosen
  TForm1 later;  // a new run starts in the folder of the last file picked
  later.Button1Click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 3u);
  // The bitmap was picked in the paint subfolder, so that is where the new window's first dialog
  // starts.
  EXPECT_EQ(prompter_.OpenRequests[2].InitialDir, Path("paint"));
}

TEST_F(LakivoFeedback, CommandLineAndDroppedFilesBakeAfterTheQuestion) {
  ScopedPrompter scope(prompter_);
  prompter_.OpenAnswers.clear();
  // One Yes for each of the three bakes below.
  prompter_.Answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
  TForm1 form;
  // The files are set before show, and the run starts once queued events are processed.
  form.CommandLineFiles = {Path("paint.rpc"), Path("paint.bmp")};
  form.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.LastBakeWritten);
  EXPECT_TRUE(std::filesystem::exists(root_ / "paint.dds"));
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Convert this repaint?");

  std::filesystem::remove(root_ / "paint.dds");
  // Dropped in the reverse order, the pair still bakes: the order of the dropped files does not
  // matter.
  EXPECT_TRUE(DropFiles(&form, {Path("paint.bmp"), Path("paint.rpc")}));
  EXPECT_TRUE(std::filesystem::exists(root_ / "paint.dds"));
  // A bitmap alone asks for its configuration.
  std::filesystem::remove(root_ / "paint.dds");
  prompter_.OpenAnswers = {Path("paint.rpc")};
  EXPECT_TRUE(DropFiles(&form, {Path("paint.bmp")}));
  // Only one open dialog is asked in the whole test, for the configuration missing from this drop.
  EXPECT_EQ(prompter_.OpenRequests.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(root_ / "paint.dds"));
  // Each of the three bakes asked the question once.
  EXPECT_EQ(prompter_.Messages.size(), 3u);
}

}  // namespace
}  // namespace zarv::tools::lakivo

namespace zarv::tools::lakivo {
namespace {

// Files named bare on the command line: the status gives the full path of the result, and
// their folder is remembered as an absolute path, so a run started elsewhere opens there.
TEST_F(LakivoFeedback, BareNamesAreRememberedAsAbsoluteFolders) {
  ScopedPrompter scope(prompter_);
  prompter_.OpenAnswers.clear();
  prompter_.Answers = {PromptAnswer::Yes};
  const std::filesystem::path previous = std::filesystem::current_path();
  // Bare names resolve against the current folder, which is set to the repaint folder here.
  std::filesystem::current_path(root_);
  {
    TForm1 form;
    form.CommandLineFiles = {"paint.rpc", "paint.bmp"};
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.LastBakeWritten);
    EXPECT_EQ(form.findChild<QLabel*>("StatusLabel")->text().toStdString(), "Written: " + Path("paint.dds"));
  }
  // The stored folder is absolute even though only bare names were given.
  EXPECT_EQ(QSettings("Zarv", "Lakivo").value("LastFolder").toString().toStdString(), root_.string());
  // Moving to another folder shows that the later dialog does not simply use the current one.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  prompter_.OpenAnswers = {std::nullopt};
  TForm1 later;
  later.Button1Click();
  // The current folder is restored before any ASSERT can return early from the test.
  std::filesystem::current_path(previous);
  ASSERT_EQ(prompter_.OpenRequests.size(), 1u);
  EXPECT_EQ(prompter_.OpenRequests[0].InitialDir, root_.string());
}

}  // namespace
}  // namespace zarv::tools::lakivo
