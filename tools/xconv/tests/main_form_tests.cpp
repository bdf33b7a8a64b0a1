/*
 * Drives TMainForm in a test application, with a ScriptedPrompter installed through ScopedPrompter
 * answering open dialogs and recording message boxes, so no real dialog opens. The tests check the
 * designed controls and their defaults, and that TXConvSwitches preset the check boxes and so also
 * ReadOptions. They check what Memo1 and the busy light Shape1 show after Button4, dropped files
 * or direct ConvertFile calls. Files given at start-up are converted after show; the window then
 * hides with exit status 0, or stays open on the log with status 1 when any of them failed or had
 * problems.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontInfo>
#include <QTest>

#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_drop.h"
#include "tools/xconv/main_form.h"
#include "tools/xconv/tests/xconv_test_support.h"

#include <QSettings>

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Splitting at '\n' alone means a text ending in a break yields an empty last entry.
QStringList MemoLines(const TMainForm& form) {
  return form.Memo1->toPlainText().split('\n');
}

// Runs the event loop until `done` holds (or a generous limit passes).
template <class Condition>
void ProcessEventsUntil(Condition done) {
  // The 20000 ms cap keeps a condition that never holds from hanging the run; each pass handles
  // events for at most 50 ms.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(MainForm, HasTheDesignersControlsAndSettings) {
  TestApplication("zarv_xconv_tests");
  TMainForm form;
  EXPECT_EQ(form.windowTitle(), "Zarv X to Z3D Converter 1.0");
  EXPECT_EQ(form.size(), QSize(499, 278));
  EXPECT_EQ(form.font().family(), "MS Sans Serif");
  struct Box {
    const char* Name;
    const char* Caption;
    bool Checked;
  };
  const Box boxes[] = {
      {"CheckBox4", "X-File: z up", true},
      {"CheckBox2", "Separate Files", false},
      {"CheckBox1", "Show Details of X", false},
      {"CheckBox3", "Remove Specular", true},
      {"CheckBox5", "Opt. Materials", true},
      {"CheckBox7", "Opt. Vertices", true},
      {"CheckBox6", "All Normals Up", false},
      {"CheckBox8", "Use Submesh Local Pos. as Global Pos.", false},
  };
  for (const Box& box : boxes) {
    auto* control = form.findChild<QCheckBox*>(box.Name);
    ASSERT_NE(control, nullptr) << box.Name;
    EXPECT_EQ(control->text(), box.Caption);
    EXPECT_EQ(control->isChecked(), box.Checked) << box.Name;
  }
  auto* button = form.findChild<QPushButton*>("Button4");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Convert...");
  EXPECT_TRUE(button->font().bold());
  auto* shape = form.findChild<TShape*>("Shape1");
  ASSERT_NE(shape, nullptr);
  // The busy light is hidden while the form is idle.
  EXPECT_FALSE(shape->isVisibleTo(&form));
  auto* memo = form.findChild<TLogView*>("Memo1");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->toPlainText(), "Memo1");
  EXPECT_EQ(memo->font().family(), "Courier New");
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // The filter is a description and a pattern separated by a bar.
  EXPECT_EQ(form.OpenDialog1.Filter, "X-File (*.x)|*.x");
  EXPECT_EQ(form.OpenDialog1.DefaultExt, "*.x");

  // The log grows with the window.
  form.show();
  form.resize(699, 378);
  // The top-left stays at (128, 8) after the resize, so the log's right and bottom edges follow
  // the window.
  EXPECT_EQ(memo->geometry(), QRect(128, 8, 561, 341));
}

TEST(MainForm, SwitchesPresetTheCheckBoxes) {
  TestApplication("zarv_xconv_tests");
  TXConvSwitches switches;
  std::string error;
  // Every switch flips one default of the test above: the four boxes that start unchecked end
  // checked, and the four that start checked end unchecked.
  ASSERT_TRUE(ParseXConvSwitches(
      {"--separate-files", "--no-opt-materials", "--no-opt-vertices", "--local-pos-as-global",
       "--no-remove-specular", "--no-z-up", "--all-normals-up", "--show-details"},
      switches, error));
  TMainForm form(switches);
  for (QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox6, form.CheckBox8})
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
  for (QCheckBox* box : {form.CheckBox3, form.CheckBox4, form.CheckBox5, form.CheckBox7})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  ConvertOptions options = form.ReadOptions();
  EXPECT_TRUE(options.SeparateFiles);
  EXPECT_FALSE(options.OptimizeMaterials);
  EXPECT_FALSE(options.OptimizeVertices);
  EXPECT_TRUE(options.SubmeshLocalPosAsGlobal);
  EXPECT_FALSE(options.RemoveSpecular);
  EXPECT_FALSE(options.XFileZUp);
  EXPECT_TRUE(options.AllNormalsUp);
}

TEST(MainForm, Button4ConvertsTheFileChosenInTheOpenDialog) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  std::string path = folder.Copy("sign.x");
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  prompter.OpenAnswers.push_back(path);
  TMainForm form;
  form.show();
  // The checks follow the click with no event processing, so the dialog and the conversion run
  // inside the click handler.
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  ASSERT_EQ(prompter.OpenRequests.size(), 1u);
  EXPECT_EQ(prompter.OpenRequests[0].Filter, "X-File (*.x)|*.x");
  EXPECT_EQ(prompter.OpenRequests[0].DefaultExt, "*.x");
  EXPECT_TRUE(FileExists(folder.Path("sign.z3d")));
  // No details: the log holds only the note of what was written, and where.
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Written: " + folder.Path("sign.z3d"));
  EXPECT_FALSE(form.Shape1->isVisible());
  EXPECT_TRUE(prompter.Messages.empty());

  // Cancelling the dialog does nothing.
  std::filesystem::remove(folder.Path("sign.z3d"));
  form.Memo1->setPlainText("Memo1");
  // The one scripted answer was used, so this request gets none and counts as a cancel; Memo1
  // keeps the text set above.
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(prompter.OpenRequests.size(), 2u);
  EXPECT_FALSE(FileExists(folder.Path("sign.z3d")));
  EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
}

TEST(MainForm, ShowsTheDetailsOfTheXFile) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  std::string path = folder.Copy("sign.x");
  TMainForm form;
  form.CheckBox1->setChecked(true);
  form.ConvertFile(path);
  QStringList lines = MemoLines(form);
  ASSERT_GT(lines.size(), 6);
  // The object name comes first, then two blank lines, then the tree, which ends with two blank
  // lines before the Written line.
  EXPECT_EQ(lines[0], "Object:            sign.x");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], " + File Data: ");
  EXPECT_EQ(lines[4], "   Version: 3.2");
  EXPECT_EQ(lines[5], "   + Frame");
  EXPECT_EQ(lines[6], "     Name: Sign");
  EXPECT_EQ(lines.back().toStdString(), "Written: " + folder.Path("sign.z3d"));
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 3], "");
}

TEST(MainForm, AMissingFileGivesOneLogLineAndTheLightGoesOut) {
  TestApplication("zarv_xconv_tests");
  TMainForm form;
  form.show();
  form.ConvertFile("/no/such/file.x");
  // The log holds only the load-failure line, with the path as given.
  EXPECT_EQ(form.Memo1->toPlainText(), "Datei /no/such/file.x konnte nicht geladen werden!");
  EXPECT_FALSE(form.Shape1->isVisible());
}

// Notes whether the busy light was on when the message came.
class LightWatchingPrompter : public ScriptedPrompter {
 public:
  // Form must be set before ShowMessage can be called, as ShowMessage reads its light.
  TMainForm* Form = nullptr;
  bool LightWasOn = false;
  PromptAnswer ShowMessage(const PromptMessage& message) override {
    // The light is sampled as the box appears, before the scripted answer is given.
    LightWasOn = Form->Shape1->isVisible();
    return ScriptedPrompter::ShowMessage(message);
  }
};

TEST(MainForm, AFailedExportShowsItsBoxWhileTheLightIsOn) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  // empty.x loads, but its export fails, which brings up the message box.
  std::string path = folder.Copy("empty.x");
  TMainForm form;
  form.show();
  LightWatchingPrompter prompter;
  prompter.Form = &form;
  ScopedPrompter scope(prompter);
  form.ConvertFile(path);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_EQ(prompter.Messages[0].Text, "Export failed!!");
  EXPECT_EQ(prompter.Messages[0].Buttons, PromptButtons::Ok);
  // The box comes while the light is still on; the light goes out only afterwards.
  EXPECT_TRUE(prompter.LightWasOn);
  EXPECT_FALSE(form.Shape1->isVisible());
  EXPECT_EQ(form.FailedFiles, 1);
}

TEST(MainForm, CommandLineFilesAreConvertedInOrderAndTheWindowCloses) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  TXConvSwitches switches;
  switches.ShowDetails = true;
  switches.Files = {folder.Copy("sign.x", "first.x"), folder.Copy("sign.x", "second.x")};
  TMainForm form(switches);
  form.show();
  // No button is pressed: the files run on their own after show, and the wait ends when the form
  // hides itself.
  ProcessEventsUntil([&]() { return !form.isVisible(); });
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(FileExists(folder.Path("first.z3d")));
  EXPECT_TRUE(FileExists(folder.Path("second.z3d")));
  // The log gathers both files, in order.
  const QStringList lines = MemoLines(form);
  EXPECT_EQ(lines[0], "Object:            first.x");
  // Each file's details begin with its own Object line, and the first file's come first.
  EXPECT_EQ(lines.filter("Object:            second.x").size(), 1);
  EXPECT_EQ(form.ExitStatus(), 0);
}

// A missing file, a file read in part, a clash of output names and a file without a mesh:
// the window stays open on the log of all files, and the exit status says a file failed.
TEST(MainForm, AFailedCommandLineFileKeepsTheWindowOpenOnTheLog) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  const std::string cut = folder.Path("cut.x");
  ASSERT_TRUE(
      WriteFileBytes(cut, "xof 0302txt 0032\nFrame a {\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.x;0.0;0.0;,\n"));
  const std::string missing = folder.Path("missing.x");
  const std::string framesOnly = folder.Copy("frames_only.x");
  struct Case {
    std::vector<std::string> Files;
    std::string Expected;  // a line the log holds
    // How many of Files failed or had problems; the last case has two, since both its files fail.
    int Troubled;
  };
  const Case cases[] = {
      {{missing, folder.Copy("sign.x")}, "Datei " + missing + " konnte nicht geladen werden!", 1},
      {{folder.Copy("sign.x", "good.x"), cut}, "Warning: \"" + cut + "\" was read only up to line 6 (", 1},
      {{framesOnly}, "\"" + framesOnly + "\" holds no mesh: the .z3d written is empty.", 1},
      {{missing, cut}, "Datei " + missing + " konnte nicht geladen werden!", 2},
  };
  for (const Case& c : cases) {
    TXConvSwitches switches;
    switches.Files = c.Files;
    TMainForm form(switches);
    form.show();
    // The wait is for StartUpDone, not for the window to hide, since here it must stay open.
    ProcessEventsUntil([&]() { return form.StartUpDone; });
    // One more pass lets events posted at the end of start-up run before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible()) << c.Expected;
    EXPECT_EQ(form.ExitStatus(), 1);
    EXPECT_EQ(form.TroubledCommandLineFiles, c.Troubled);
    const QStringList lines = MemoLines(form);
    bool found = false;
    // rfind at position 0 matches only lines that begin with Expected, so the reason text after it
    // can vary.
    for (const QString& line : lines) found = found || line.toStdString().rfind(c.Expected, 0) == 0;
    EXPECT_TRUE(found) << c.Expected << "\n" << form.Memo1->toPlainText().toStdString();
    // For the last case this is "Kept open: 2 of 2 files failed or had problems."
    EXPECT_EQ(lines.back().toStdString(), "Kept open: " + std::to_string(c.Troubled) + " of " +
                                              std::to_string(c.Files.size()) +
                                              " files failed or had problems.");
  }
}

// Thousands of nested frames: the details stay in proportion to the file.
TEST(MainForm, TheDetailsOfDeepNestingStayInProportion) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  const std::string path = folder.Path("nested.x");
  std::string text = "xof 0302txt 0032\n";
  // Each frame is opened and never closed, giving 4000 levels of nesting.
  for (int k = 0; k < 4000; ++k) text += "Frame f {\n";
  ASSERT_TRUE(WriteFileBytes(path, text));
  TMainForm form;
  form.CheckBox1->setChecked(true);
  form.ConvertFile(path);
  // Details may still be streaming into the log, so the text is read only once it is complete.
  form.Memo1->WaitUntilComplete();
  const QString details = form.Memo1->toPlainText();
  // Under 200 characters per frame on average, so indentation stops growing with depth at the cap
  // checked below.
  EXPECT_LT(details.size(), 4000 * 200);
  EXPECT_TRUE(details.contains("(objects nested deeper than 32 levels are shown at the indent of level 32)"));
}

TEST(MainForm, WithoutCommandLineFilesTheWindowStaysOpen) {
  TestApplication("zarv_xconv_tests");
  TMainForm form;
  form.show();
  ProcessEventsUntil([&]() { return form.StartUpDone; });
  EXPECT_TRUE(form.StartUpDone);
  EXPECT_TRUE(form.isVisible());
  // Without files, start-up leaves the design-time text in the log.
  EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
}

}  // namespace

}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

TEST(MainFormFeedback, TheDialogSaysWhatToOpenAndStartsInTheLastFolder) {
  TestApplication("zarv_xconv_tests");
  // Clearing the stored settings makes the first dialog start with no folder.
  QSettings("Zarv", "ZarvXConv").clear();
  XConvTempFolder folder;
  const std::string path = folder.Copy("sign.x");
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  // The first form gets the path, the second a cancel.
  prompter.OpenAnswers = {path, std::nullopt};
  {
    TMainForm form;
    form.Button4Click();
  }
  TMainForm later;  // a new run
  later.Button4Click();
  ASSERT_EQ(prompter.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter.OpenRequests[0].Title, "Open X File to Convert");
  EXPECT_EQ(prompter.OpenRequests[0].InitialDir, "");
  // The second run starts in the folder of the file the first run converted.
  EXPECT_EQ(prompter.OpenRequests[1].InitialDir, ExtractFileDir(path));
}

TEST(MainFormFeedback, DroppedFilesAreConvertedAndTheMemoSaysWhere) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  const std::string sign = folder.Copy("sign.x");
  const std::string copy = folder.Copy("sign.x", "copy.x");
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  TMainForm form;
  EXPECT_TRUE(DropFiles(&form, {sign, copy}));
  EXPECT_TRUE(FileExists(folder.Path("sign.z3d")));
  EXPECT_TRUE(FileExists(folder.Path("copy.z3d")));
  // The memo holds the last file's outcome.
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Written: " + folder.Path("copy.z3d"));
  EXPECT_EQ(form.FailedFiles, 0);
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST(MainFormFeedback, AFileReadInPartIsNamedInTheMemo) {
  TestApplication("zarv_xconv_tests");
  XConvTempFolder folder;
  const std::string path = folder.Path("cut.x");
  ASSERT_TRUE(
      WriteFileBytes(path, "xof 0302txt 0032\nFrame a {\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.x;0.0;0.0;,\n"));
  TMainForm form;
  form.ConvertFile(path);
  const QStringList lines = form.Memo1->toPlainText().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0].toStdString().rfind("Warning: \"" + path + "\" was read only up to line 6 (", 0), 0u)
      << lines[0].toStdString();
  // A file read only in part counts among the failed files.
  EXPECT_EQ(form.FailedFiles, 1);
}

}  // namespace
}  // namespace zarv::tools::xconv
