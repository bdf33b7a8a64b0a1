#include "tools/lakivo/main_form.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/lakivo/tests/lakivo_test_support.h"

namespace zarv::tools::lakivo {

namespace {

class LakivoWindow : public RepaintFolder {
 protected:
  void SetUp() override {
    RepaintFolder::SetUp();
    TestApplication("zarv_lakivo_tests");
    Layout(3, 2, Argb(255, 10, 20, 30), Argb(255, 200, 0, 0), Argb(255, 255, 255, 255), 0,
           Argb(255, 255, 255, 255));
    WriteImage(root_ / "paint.bmp", 3, 2, [](int, int) { return Argb(0, 1, 2, 3); });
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
  ASSERT_EQ(prompter_.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter_.OpenRequests[0].Filter, form.OpenDialog1.Filter);
  ASSERT_EQ(prompter_.Messages.size(), 1u);  // only the question: success says nothing
  EXPECT_EQ(prompter_.Messages[0].Text, "Convert this repaint?");
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Question);
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesNo);
  EXPECT_TRUE(form.LastBakeWritten);
  int w = 0, h = 0;
  EXPECT_EQ(ReadImage(root_ / "paint.dds", w, h).at(0), Argb(200, 1, 2, 3));
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(3, 2));
}

TEST_F(LakivoWindow, AnsweringNoShowsThePictureAndWritesNothing) {
  ScopedPrompter scope(prompter_);
  prompter_.Answers = {PromptAnswer::No};
  TForm1 form;
  form.Button1Click();
  EXPECT_FALSE(form.Image1->pixmap().isNull());
  EXPECT_FALSE(std::filesystem::exists(root_ / "paint.dds"));
}

TEST_F(LakivoWindow, CancellingADialogStopsAndAFailureIsShown) {
  ScopedPrompter scope(prompter_);
  prompter_.OpenAnswers = {Path("paint.rpc"), std::nullopt};
  TForm1 form;
  form.Button1Click();
  EXPECT_TRUE(prompter_.Messages.empty());

  prompter_.OpenAnswers = {Path("paint.rpc"), Path("nothing.bmp")};
  prompter_.Answers = {PromptAnswer::Yes};
  form.Button1Click();
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_EQ(prompter_.Messages[1].Icon, PromptIcon::Error);
  EXPECT_NE(prompter_.Messages[1].Text.find("nothing.bmp"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root_ / "nothing.dds"));
}

}  // namespace zarv::tools::lakivo
