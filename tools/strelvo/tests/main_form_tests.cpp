/*
 * Tests the Strelvo window TForm1 against a ScriptedPrompter, which answers open dialogs from a
 * queue and records requests and message boxes. The tests cover the designed controls, the device
 * created with the window, and compile and export writing beside the chosen file without a save
 * dialog. They also check that errors are shown while cancelling stays silent, and that LastExport
 * keeps each export's result. The feedback tests check the log and status line, the last folder
 * remembered across windows via QSettings, and handling of command-line and dropped files.
 */
#include "tools/strelvo/main_form.h"

#include <gtest/gtest.h>

#include "engine/render/d3d_init.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/namespaces.h"
#include "tools/common/report_boxes.h"
#include "tools/common/test_application.h"
#include "tools/common/test_drop.h"

#include <QCoreApplication>
#include <QSettings>
#include "tools/strelvo/tests/strelvo_test_support.h"

namespace zarv::tools::strelvo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Routes reports into message boxes as the program does, so they land in the prompter.
// installedLog_ is declared after logSink_, so the scope is created after the sink and destroyed
// before it.
class StrelvoWindow : public StrelvoFolder {
 protected:
  void SetUp() override {
    StrelvoFolder::SetUp();
    TestApplication("zarv_strelvo_tests");
    ShowReportsInBoxes(logSink_);  // as the program's start does
  }
  ScriptedPrompter prompter_;
  TLogSink logSink_;
  ScopedLogSink installedLog_{logSink_};
};

// What the engine writes for the street, compiled in this process.
std::string EngineSplineText(const std::string& streetFile) {
  // Runs the engine's own steps in order (load, collect textures, lay out, produce text). An error
  // yields an empty string, so the comparison with the written file fails visibly.
  TStreet street;
  EXPECT_TRUE(LoadStreet(street, streetFile));
  CollectTextures(street);
  LayoutStreet(street);
  const TResult<std::string> text = SplineText(street);
  return text.Ok() ? text.Value() : std::string();
}

}  // namespace

TEST_F(StrelvoWindow, ControlsAsDesigned) {
  TForm1 form;
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Zarv Strelvo 1.0a");
  // The form's size is its client size constants, not the 234 by 200 outer size the device uses.
  EXPECT_EQ(form.size(), QSize(Form1ClientWidth, Form1ClientHeight));
  auto* button1 = form.findChild<QPushButton*>("Button1");
  auto* button2 = form.findChild<QPushButton*>("Button2");
  ASSERT_NE(button1, nullptr);
  ASSERT_NE(button2, nullptr);
  EXPECT_EQ(button1->text(), "Compile Street");
  EXPECT_EQ(button2->text(), "Create Spline x-File");
  EXPECT_EQ(form.OpenDialog1.Filter, "Textfiles (*.txt)|*.txt|All Files (*.*)|*.*");
  EXPECT_EQ(form.OpenDialog1.DefaultExt, "*.txt");
  EXPECT_EQ(form.OpenDialog2.Filter, "Zarv Spline Files (*.sli)|*.sli|All Files (*.*)|*.*");
  EXPECT_EQ(form.OpenDialog2.DefaultExt, "*.sli");
  EXPECT_EQ(form.SaveDialog1.DefaultExt, "*.sli");
  EXPECT_EQ(form.SaveDialog2.DefaultExt, "*.x");
  // Created with the window, on its outer size.
  IDirect3DDevice9* device = form.Device.Context.D3DDevice;
  ASSERT_NE(device, nullptr);
  // The back buffer takes StrelvoWindowWidth and StrelvoWindowHeight.
  EXPECT_EQ(device->PresentParameters().BackBufferWidth, 234u);
  EXPECT_EQ(device->PresentParameters().BackBufferHeight, 200u);
}

TEST_F(StrelvoWindow, CompileStreetWritesTheDefinitionBesideItWithoutAsking) {
  ScopedPrompter scope(prompter_);
  const std::string street = Copy("street.txt");
  // An existing street.sli with other content must be replaced without any save dialog or message.
  Write("street.sli", "old");
  prompter_.OpenAnswers = {street};
  TForm1 form;
  form.findChild<QPushButton*>("Button1")->click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 1u);
  EXPECT_EQ(prompter_.OpenRequests[0].Filter, form.OpenDialog1.Filter);
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_TRUE(prompter_.SaveRequests.empty());
  EXPECT_EQ(Read("street.sli"), EngineSplineText(street));
}

TEST_F(StrelvoWindow, CompileErrorsAreShownAndCancelStops) {
  ScopedPrompter scope(prompter_);
  Write("bad.txt", "[lane]\nroad.bmp\nseven\n");
  // Three answers for three clicks: cancel gives no message, the missing file gives a load error,
  // and bad.txt gives a parse error, so exactly two messages result.
  prompter_.OpenAnswers = {std::nullopt, Path("missing.txt"), Path("bad.txt")};
  TForm1 form;
  for (int click = 0; click < 3; ++click) form.Button1Click();
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_EQ(prompter_.Messages[0].Text, "The file \"" + Path("missing.txt") + "\" could not be loaded!");
  EXPECT_EQ(prompter_.Messages[1].Text, "In \"" + Path("bad.txt") + "\" there was an error!");
  EXPECT_EQ(prompter_.Messages[1].Icon, PromptIcon::Error);
  EXPECT_EQ(prompter_.Messages[1].Buttons, PromptButtons::Cancel);
  EXPECT_FALSE(Exists("bad.sli"));
}

TEST_F(StrelvoWindow, CreateSplineXFileWritesTheMeshBesideTheDefinition) {
  ScopedPrompter scope(prompter_);
  Write("road.x", "old");
  prompter_.OpenAnswers = {Copy("road.sli")};
  TForm1 form;
  form.findChild<QPushButton*>("Button2")->click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 1u);
  EXPECT_EQ(prompter_.OpenRequests[0].Filter, form.OpenDialog2.Filter);
  EXPECT_EQ(form.LastExport.Result, TSplineExportResult::Written);
  EXPECT_TRUE(prompter_.Messages.empty());
  // The written mesh starts with the DirectX text format header, replacing the old content.
  EXPECT_EQ(Read("road.x").rfind("xof 0303txt 0032", 0), 0u);
}

TEST_F(StrelvoWindow, ExportWithoutMeshIsSilentAndABrokenNumberIsShown) {
  ScopedPrompter scope(prompter_);
  // editor_only.sli gives NoMesh without a box, broken.sli shows its conversion error, and the
  // final cancel adds nothing.
  prompter_.OpenAnswers = {Copy("editor_only.sli"), Copy("broken.sli"), std::nullopt};
  TForm1 form;
  form.Button2Click();
  EXPECT_EQ(form.LastExport.Result, TSplineExportResult::NoMesh);
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_FALSE(Exists("editor_only.x"));
  form.Button2Click();
  EXPECT_EQ(form.LastExport.Result, TSplineExportResult::BadDefinition);
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "'20m' ist kein g\xFCltiger Gleitkommawert");
  form.Button2Click();
  // Cancelling the dialog leaves the message count at one.
  EXPECT_EQ(prompter_.Messages.size(), 1u);
}

}  // namespace zarv::tools::strelvo

namespace zarv::tools::strelvo {
namespace {

class StrelvoFeedback : public StrelvoFolder {
 protected:
  void SetUp() override {
    StrelvoFolder::SetUp();
    TestApplication("zarv_strelvo_tests");
    // Clearing the stored settings makes the first dialog start with an empty folder, as checked
    // below.
    QSettings("Zarv", "Strelvo").clear();
  }
  ScriptedPrompter prompter_;
};

TEST_F(StrelvoFeedback, TheLogAndTheStatusLineSayWhatWasWrittenAndWhere) {
  ScopedPrompter scope(prompter_);
  prompter_.OpenAnswers = {Copy("street.txt"), Copy("editor_only.sli")};
  TForm1 form;
  auto* log = form.findChild<QPlainTextEdit*>("LogMemo");
  auto* status = form.findChild<QLabel*>("StatusLabel");
  ASSERT_NE(log, nullptr);
  ASSERT_NE(status, nullptr);
  form.findChild<QPushButton*>("Button1")->click();
  EXPECT_EQ(status->text().toStdString(), "Written: " + Path("street.sli"));
  form.findChild<QPushButton*>("Button2")->click();
  EXPECT_NE(status->text().toStdString().find("gives no mesh"), std::string::npos);
  const QStringList lines = log->toPlainText().split('\n');
  // One log line per click: the failed export is logged as well as the written definition.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].toStdString(), "Written: " + Path("street.sli"));
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(StrelvoFeedback, DialogsSayWhatToOpenAndStartInTheLastFolder) {
  ScopedPrompter scope(prompter_);
  const std::string street = Copy("street.txt");
  // The second answer cancels, so the later window only records its dialog request.
  prompter_.OpenAnswers = {street, std::nullopt};
  {
    TForm1 form;
    form.Button1Click();
    ASSERT_EQ(prompter_.OpenRequests.size(), 1u);
    EXPECT_EQ(prompter_.OpenRequests[0].Title, "Open Street Description");
    EXPECT_EQ(prompter_.OpenRequests[0].InitialDir, "");
  }
  // A new window (a new run) starts where the last file was picked.
  TForm1 later;
  later.Button2Click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter_.OpenRequests[1].Title, "Open Spline Definition to Export");
  // The later window's dialog starts in the folder of the file picked in the earlier one.
  EXPECT_EQ(prompter_.OpenRequests[1].InitialDir, root_.string());
}

TEST_F(StrelvoFeedback, CommandLineAndDroppedFilesAreCompiledOrExported) {
  ScopedPrompter scope(prompter_);
  const std::string street = Copy("street.txt");
  const std::string road = Copy("road.sli");
  TForm1 form;
  form.CommandLineFiles = {street, road};
  form.show();
  QCoreApplication::processEvents();  // the files are handled once the window shows
  EXPECT_TRUE(Exists("street.sli"));
  EXPECT_TRUE(Exists("road.x"));
  // Each handled file adds one log line.
  EXPECT_EQ(form.LogMemo->toPlainText().split('\n').size(), 2);

  std::filesystem::remove(root_ / "street.sli");
  std::filesystem::remove(root_ / "road.x");
  EXPECT_TRUE(DropFiles(&form, {street, road}));
  EXPECT_TRUE(Exists("street.sli"));
  EXPECT_TRUE(Exists("road.x"));
  // An empty drop is refused.
  EXPECT_FALSE(DropFiles(&form, {}));
  EXPECT_TRUE(prompter_.Messages.empty());
  // Files given on the command line or by drop open no dialog and show no box.
  EXPECT_TRUE(prompter_.OpenRequests.empty());
}

}  // namespace
}  // namespace zarv::tools::strelvo
