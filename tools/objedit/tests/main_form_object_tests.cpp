// The editor window with an object: opening and saving it, its edits and undo, the mouse on
// the view, the dialogs' folders and the status line.
#include "tools/objedit/main_form.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "engine/foundation/content_context.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/device/render_backend.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/common/test_drop.h"
#include "tools/common/test_program_run.h"
#include "tools/objedit/core/object_warnings.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

// A copy of the demo main folder, a device that draws nothing and the window activated on
// it, so objects load, draw and save as in the program (the offscreen platform has no
// OpenGL for Panel1).
class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication("zarv_objedit_tests");
    previous_ = stdfs::current_path();
    root_ = stdfs::temp_directory_path() / ("zarv_objedit_window_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    stdfs::copy(stdfs::path(ZARV_SOURCE_DIR) / "demo", root_, stdfs::copy_options::recursive);
    ConvertJunctionModel();
    form_ = std::make_unique<Tform_objedit>(ToContentPath(root_.string()));
    form_->Device.Context.D3DDevice =
        zarv::engine::rendertest::NewTestDevice(std::make_unique<NullRenderBackend>(), 64, 48);
    ASSERT_TRUE(form_->FormActivate());
    ASSERT_TRUE(form_->Assets);
  }
  void TearDown() override {
    form_.reset();
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }

  // The demo's models are made by the demo script, not kept in the sources: the copy gets
  // its own, converted by the built converter as the script does.
  void ConvertJunctionModel() {
    const stdfs::path model = root_ / "Sceneryobjects/Zarv_Demo/model/junction.x";
    const ProgramRunResult run =
        RunBuiltProgram("ZarvXConv", {"--no-window", QString::fromStdString(model.string())});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }

  std::string Junction() const {
    return ToContentPath((root_ / "Sceneryobjects/Zarv_Demo/junction.sco").string());
  }
  stdfs::path JunctionFile() const { return root_ / "Sceneryobjects/Zarv_Demo/junction.sco"; }
  void LoadJunction() {
    prompter_.OpenAnswers = {Junction()};
    form_->Load1->trigger();
    ASSERT_TRUE(form_->Document.HasObject());
    ASSERT_EQ(form_->Document.Object->CrossingPaths.size(), 14u);
  }
  // One edit of the document: the first path gets longer.
  void LengthenFirstPath(float length) {
    ASSERT_TRUE(form_->ExecuteCommand(MakeValueCommand("Length", form_->Document.Object->CrossingPaths,
                                                       [length](const std::vector<TObjectPathInfo>& paths) {
                                                         std::vector<TObjectPathInfo> next = paths;
                                                         next[0].Length = length;
                                                         return next;
                                                       })));
  }
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(JunctionFile().parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.find("junction.sco_backup_") == 0) names.push_back(name);
    }
    return names;
  }
  // A move without a button held (the window is not shown, so the event is sent directly).
  void MovePointer(QPoint position) {
    QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form_->Panel1, &move);
  }
  static std::string ReadAll(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  stdfs::path previous_;
  stdfs::path root_;
  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
  std::unique_ptr<Tform_objedit> form_;
};

// A main folder without the marker: the installed copy (build/share/zarv beside the test's
// folder, as share/zarv of an installed tree) stands in, and the status line says so.
TEST_F(EditorWindow, AHelperFileTheMainFolderLacksComesFromTheInstalledCopyAndTheStatusLineSaysSo) {
  stdfs::remove(root_ / "helper/ks.x");
  Tform_objedit form(ToContentPath(root_.string()));
  ASSERT_TRUE(form.FormActivate());
  EXPECT_TRUE(form.Assets->MarkerMesh);
  EXPECT_TRUE(form.Assets->Problems.empty()) << ::testing::PrintToString(form.Assets->Problems);
  const std::string status = form.statusBar()->currentMessage().toStdString();
  EXPECT_EQ(status.find("The main folder lacks helper files; the installed ones in"), 0u) << status;
  EXPECT_NE(status.find("are used: helper\\ks.x"), std::string::npos) << status;
}

TEST_F(EditorWindow, LoadOpensTheChosenObjectWithItsTemplatesAndPaths) {
  EXPECT_FALSE(form_->Edit18->isEnabled());
  LoadJunction();
  ASSERT_EQ(prompter_.OpenRequests.size(), 1u);
  EXPECT_EQ(prompter_.OpenRequests[0].Filter, "Scenery Objects (*.sco)|*.sco");
  EXPECT_EQ(prompter_.OpenRequests[0].DefaultExt, "*.sco");
  EXPECT_EQ(form_->Document.TemplateSegments.size(), 4u);
  for (const auto& segment : form_->Document.TemplateSegments) EXPECT_TRUE(segment->Ready);
  // 14 crossing paths, then 4 paths of each of the four templates.
  EXPECT_EQ(form_->Document.PathDisplays.Strips.size(), 14u + 16u);
  EXPECT_FALSE(form_->Modified());
  EXPECT_TRUE(form_->Edit18->isEnabled());
  EXPECT_TRUE(form_->Save1->isEnabled());
  EXPECT_EQ(form_->statusBar()->currentMessage().toStdString(), JunctionFile().string());
  EXPECT_EQ(form_->Document.Content.MainFolder, ToContentPath(root_.string()));
  // A frame on the device that draws nothing goes through the whole drawing.
  form_->RenderFrame();
  EXPECT_EQ(form_->RenderCache.PathStrips.Meshes().size(), 30u);
  EXPECT_EQ(form_->View.MarkerScreenPositions.size(), 60u);
  EXPECT_TRUE(prompter_.Messages.empty()) << prompter_.Messages[0].Text;
}

TEST_F(EditorWindow, CancellingTheSaveQuestionOfLoadLeavesTheObjectUnchanged) {
  LoadJunction();
  LengthenFirstPath(33);
  const TComplMapObj* object = form_->Document.Object.get();
  prompter_.Answers = {PromptAnswer::Cancel};
  form_->Load1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Would you like to save before closing?");
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::YesNoCancel);
  EXPECT_EQ(prompter_.OpenRequests.size(), 1u);  // only the first load's
  EXPECT_EQ(form_->Document.Object.get(), object);
  EXPECT_EQ(form_->Document.Object->CrossingPaths[0].Length, 33.0f);
  EXPECT_TRUE(form_->Modified());
  EXPECT_TRUE(Backups().empty());
}

TEST_F(EditorWindow, CancellingTheOpenDialogLeavesTheObjectUnchanged) {
  LoadJunction();
  const TComplMapObj* object = form_->Document.Object.get();
  prompter_.OpenAnswers = {std::nullopt, std::string()};
  form_->Load1->trigger();
  form_->Load1->trigger();
  EXPECT_EQ(prompter_.OpenRequests.size(), 3u);
  EXPECT_EQ(form_->Document.Object.get(), object);
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(EditorWindow, LoadAfterAnEditSavesFirstOnYesAndNotOnNo) {
  LoadJunction();
  LengthenFirstPath(33);
  prompter_.Answers = {PromptAnswer::Yes};
  prompter_.OpenAnswers = {Junction()};
  form_->Load1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_EQ(prompter_.Messages[1].Text, "Backup created and successfully saved!");
  EXPECT_EQ(Backups().size(), 1u);
  // The saved edit came back with the new load.
  EXPECT_EQ(form_->Document.Object->CrossingPaths[0].Length, 33.0f);
  EXPECT_FALSE(form_->Modified());

  LengthenFirstPath(44);
  prompter_.Answers = {PromptAnswer::No};
  prompter_.OpenAnswers = {Junction()};
  form_->Load1->trigger();
  EXPECT_EQ(prompter_.Messages.size(), 3u);
  EXPECT_EQ(Backups().size(), 1u);
  EXPECT_EQ(form_->Document.Object->CrossingPaths[0].Length, 33.0f);
  EXPECT_FALSE(form_->Document.UndoStack.CanUndo());
}

TEST_F(EditorWindow, ASaveThatCannotBeWrittenKeepsTheEditsAndDoesNotGoOn) {
  LoadJunction();
  LengthenFirstPath(std::numeric_limits<float>::infinity());
  const std::string before = ReadAll(JunctionFile());
  prompter_.Answers = {PromptAnswer::Yes};
  form_->Load1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_NE(prompter_.Messages[1].Text.find("is not a finite number"), std::string::npos)
      << prompter_.Messages[1].Text;
  EXPECT_EQ(prompter_.OpenRequests.size(), 1u);
  EXPECT_TRUE(form_->Modified());
  EXPECT_EQ(ReadAll(JunctionFile()), before);
  EXPECT_TRUE(Backups().empty());
}

TEST_F(EditorWindow, SaveKeepsTheOldFileAsBackupAndReports) {
  LoadJunction();
  const std::string before = ReadAll(JunctionFile());
  LengthenFirstPath(25);
  EXPECT_TRUE(form_->isWindowModified());
  form_->Save1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Backup created and successfully saved!");
  EXPECT_EQ(prompter_.Messages[0].Caption, "Zarv Kreuvo");
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].size() > 3 && backups[0].substr(backups[0].size() - 3) == ".bu") << backups[0];
  EXPECT_EQ(ReadAll(JunctionFile().parent_path() / backups[0]), before);
  EXPECT_FALSE(form_->Modified());
  EXPECT_FALSE(form_->isWindowModified());

  // What was saved loads back.
  TComplMapObj saved(form_->Document.Content);
  ASSERT_TRUE(saved.LoadObject(form_->Device.Context, Junction()));
  EXPECT_EQ(saved.CrossingPaths[0].Length, 25.0f);
  EXPECT_EQ(saved.SplineHelpers.size(), 4u);
  EXPECT_EQ(saved.TrafficLights.Lights.size(), 2u);

  // Two saves in a row keep two backups, whatever the clock says.
  form_->Save1->trigger();
  EXPECT_EQ(Backups().size(), 2u);
}

// The window's Save and --resave save through the same document save: both write what the
// object's own save writes, byte for byte.
TEST_F(EditorWindow, SaveAndResaveWriteWhatTheObjectsOwnSaveWrites) {
  const stdfs::path copy = JunctionFile().parent_path() / "copy.sco";
  stdfs::copy_file(JunctionFile(), copy);
  LoadJunction();
  form_->Save1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Backup created and successfully saved!");
  const std::string saved = ReadAll(JunctionFile());

  TComplMapObj& object = *form_->Document.Object;
  object.FileName = ToContentPath((JunctionFile().parent_path() / "own.sco").string());
  ASSERT_TRUE(object.SaveObject());
  EXPECT_EQ(ReadAll(JunctionFile().parent_path() / "own.sco"), saved);

  const ProgramRunResult run =
      RunBuiltProgram("ZarvObjEdit", {"--no-window", "--main-folder", QString::fromStdString(root_.string()),
                                      "--resave", QString::fromStdString(copy.string())});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadAll(copy), saved);
}

// The demo junction with its last path's length made a bad number: the paths before it load.
std::string WithBadLengthInLastPath(const std::string& text) {
  const size_t block = text.rfind("[path]\r\n");
  size_t line = block;
  for (int i = 0; i < 6; ++i) line = text.find("\r\n", line) + 2;  // the sixth value line: length
  const size_t end = text.find("\r\n", line);
  return text.substr(0, line) + "1O" + text.substr(end);
}

std::string WithMissingModel(const std::string& text) {
  const std::string model = "model\\junction.cfg";
  const size_t at = text.find(model);
  return text.substr(0, at) + "model\\no_such_model.cfg" + text.substr(at + model.size());
}

TEST_F(EditorWindow, AnObjectReadOnlyInPartIsShownButNeverSavedOverItsFile) {
  const std::string original = ReadAll(JunctionFile());
  const struct {
    const char* Name;
    std::string Text;
    size_t Paths;
  } cases[] = {
      {"MissingModel", WithMissingModel(original), 0},
      {"BadNumberInLastPath", WithBadLengthInLastPath(original), 13},
  };
  for (const auto& broken : cases) {
    SCOPED_TRACE(broken.Name);
    ASSERT_NE(broken.Text, original);
    {
      std::ofstream out(JunctionFile(), std::ios::binary | std::ios::trunc);
      out << broken.Text;
    }
    prompter_.Messages.clear();
    prompter_.OpenAnswers = {Junction()};
    form_->Load1->trigger();
    ASSERT_TRUE(form_->Document.HasObject());
    EXPECT_EQ(form_->Document.Object->CrossingPaths.size(), broken.Paths);
    ASSERT_EQ(prompter_.Messages.size(), 1u);
    EXPECT_NE(prompter_.Messages[0].Text.find("could not be loaded completely"), std::string::npos);

    form_->Save1->trigger();
    ASSERT_EQ(prompter_.Messages.size(), 2u);
    EXPECT_EQ(
        prompter_.Messages[1].Text,
        "\"" + SystemSpelling(Junction()) +
            "\" could not be loaded completely; it was not saved, so that what was not read stays in the "
            "file.");
    EXPECT_EQ(ReadAll(JunctionFile()), broken.Text);
    EXPECT_TRUE(Backups().empty());
    // The object stays open to be looked at.
    EXPECT_TRUE(form_->Document.HasObject());
    EXPECT_EQ(form_->Document.Object->CrossingPaths.size(), broken.Paths);
  }
}

TEST_F(EditorWindow, UndoAndRedoOfAnEditFollowModified) {
  LoadJunction();
  LengthenFirstPath(30);
  EXPECT_TRUE(form_->Modified());
  EXPECT_EQ(form_->Document.PathDisplays.Strips[0].Length, 30.0f);
  form_->Undo1->trigger();
  EXPECT_FALSE(form_->Modified());
  EXPECT_EQ(form_->Document.Object->CrossingPaths[0].Length, 20.0f);
  // The view follows the undo.
  EXPECT_EQ(form_->Document.PathDisplays.Strips[0].Length, 20.0f);
  form_->Redo1->trigger();
  EXPECT_TRUE(form_->Modified());
  form_->Save1->trigger();
  EXPECT_FALSE(form_->Modified());
  form_->Undo1->trigger();
  EXPECT_TRUE(form_->Modified());
  EXPECT_EQ(form_->Document.Object->CrossingPaths[0].Length, 20.0f);
}

TEST_F(EditorWindow, CloseQuestionsWithAnObject) {
  LoadJunction();
  prompter_.Answers = {PromptAnswer::Yes};
  EXPECT_TRUE(form_->FormCloseQuery());
  EXPECT_EQ(prompter_.Messages.back().Text, "Do you really want to close?");

  LengthenFirstPath(30);
  prompter_.Answers = {PromptAnswer::Cancel, PromptAnswer::Yes};
  EXPECT_FALSE(form_->FormCloseQuery());
  EXPECT_TRUE(form_->Modified());
  // "Yes" saves, then the window may close.
  EXPECT_TRUE(form_->FormCloseQuery());
  EXPECT_EQ(prompter_.Messages.back().Text, "Backup created and successfully saved!");
  EXPECT_FALSE(form_->Modified());
  // After the save only the plain question is left.
  prompter_.Answers = {PromptAnswer::Cancel};
  EXPECT_FALSE(form_->FormCloseQuery());
  EXPECT_EQ(prompter_.Messages.back().Text, "Do you really want to close?");
}

// The mouse on the view with an object: hovering a marker shows the hand, the right button
// moves the target to the ground point, the middle button turns the camera.
TEST_F(EditorWindow, TheMouseWorksOnALoadedObject) {
  LoadJunction();
  form_->Panel1->resize(800, 600);
  form_->View.Camera.Camera().Pitch = -90.0f;
  form_->View.Camera.Camera().Distance = 80.0f;
  form_->RenderFrame();
  const std::vector<TScreenPosition>& markers = form_->View.MarkerScreenPositions;
  ASSERT_EQ(markers.size(), form_->Document.PathDisplays.Markers.size());
  // The start of the tram line's second piece meets the first piece's end at the origin:
  // the first of them in list order is hovered.
  const TScreenPosition origin = ProjectToScreen(form_->View.LastFrame, Vector3f{0, 0, 0});
  MovePointer(QPoint(origin.X + 1, origin.Y));
  ASSERT_EQ(form_->View.HoveredMarkers.size(), 1u);
  const size_t hovered = form_->View.HoveredMarkers[0];
  EXPECT_EQ(hovered, 2u * 12 + 1);  // path 12's end
  EXPECT_EQ(form_->Panel1->cursor().shape(), Qt::PointingHandCursor);
  MovePointer(QPoint(5, 5));
  EXPECT_TRUE(form_->View.HoveredMarkers.empty());
  EXPECT_EQ(form_->Panel1->cursor().shape(), Qt::ArrowCursor);

  // Right click 10 m east of the origin: that point becomes the target.
  const TScreenPosition east = ProjectToScreen(form_->View.LastFrame, Vector3f{10, 0, 0});
  MovePointer(QPoint(east.X, east.Y));
  QTest::mousePress(form_->Panel1, Qt::RightButton, Qt::NoModifier, QPoint(east.X, east.Y));
  QTest::mouseRelease(form_->Panel1, Qt::RightButton, Qt::NoModifier, QPoint(east.X, east.Y));
  EXPECT_NEAR(form_->View.Camera.Camera().Target.x, 10.0f, 0.2f);
  EXPECT_NEAR(form_->View.Camera.Camera().Target.z, 0.0f, 0.2f);

  QTest::mousePress(form_->Panel1, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
  QMouseEvent drag(QEvent::MouseMove, QPointF(140, 100), QPointF(140, 100), Qt::NoButton, Qt::MiddleButton,
                   Qt::NoModifier);
  QApplication::sendEvent(form_->Panel1, &drag);
  QTest::mouseRelease(form_->Panel1, Qt::MiddleButton, Qt::NoModifier, QPoint(140, 100));
  EXPECT_FLOAT_EQ(form_->View.Camera.Camera().Yaw, 20.0f);
  // None of it is an edit.
  EXPECT_FALSE(form_->Modified());
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(EditorWindow, TheTimerAsksForFramesOnlyWhileTheBlinkShows) {
  EXPECT_FALSE(form_->BlinkShows());  // nothing loaded
  LoadJunction();
  form_->PageControl1->setCurrentIndex(PathEditTab);
  EXPECT_TRUE(form_->BlinkShows());
  form_->PageControl1->setCurrentIndex(ViewTab);
  EXPECT_FALSE(form_->BlinkShows());
  form_->PageControl1->setCurrentIndex(TemplatesTab);
  EXPECT_TRUE(form_->BlinkShows());
  form_->Document.SelectedTemplate = -1;
  EXPECT_FALSE(form_->BlinkShows());
}

TEST_F(EditorWindow, LoadNeedsTheSceneryObjectsFolder) {
  stdfs::remove_all(root_ / "Sceneryobjects");
  form_->Load1->trigger();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_NE(prompter_.Messages[0].Text.find("Sceneryobjects"), std::string::npos);
  EXPECT_TRUE(prompter_.OpenRequests.empty());
  EXPECT_FALSE(form_->Document.HasObject());
}

TEST_F(EditorWindow, DroppedAndNamedObjectsAreOpened) {
  EXPECT_TRUE(DropFiles(form_.get(), {JunctionFile().string()}));
  ASSERT_TRUE(form_->Document.HasObject());
  EXPECT_EQ(form_->Document.Object->CrossingPaths.size(), 14u);
  // A relative name means the folder the program was started in, not the main folder.
  form_->StartFolder = ToContentPath((root_ / "Sceneryobjects").string());
  form_->OpenObjectFile("Zarv_Demo/junction.sco");
  EXPECT_EQ(form_->Document.FileName, FromOsPath(JunctionFile().string()));
  EXPECT_TRUE(prompter_.Messages.empty());
  // A file that is not there: the user is told; the editor shows what could be read.
  form_->OpenObjectFile(ToContentPath((root_ / "none.sco").string()));
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_NE(prompter_.Messages[0].Text.find("could not be loaded completely"), std::string::npos);
}

TEST_F(EditorWindow, DialogsStartInTheFoldersPickedInAnEarlierRun) {
  QSettings("Zarv", ObjEditSettingsName).clear();
  const std::string mainFolder = ToContentPath(root_.string());
  // The first run: the object dialog in "Sceneryobjects", the spline dialog in "Splines".
  // The object is picked by a name relative to the main folder, the working folder then.
  prompter_.OpenAnswers = {std::string("Sceneryobjects\\Zarv_Demo\\junction.sco")};
  form_->Load1->trigger();
  ASSERT_TRUE(form_->Document.HasObject());
  const std::string spline = ToContentPath((root_ / "Splines/Zarv_Demo/two_lane_road.sli").string());
  prompter_.OpenAnswers = {spline};
  form_->SplineTemplatesTab->Button3->click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 2u);
  EXPECT_EQ(prompter_.OpenRequests[0].InitialDir, mainFolder + "\\Sceneryobjects");
  EXPECT_EQ(prompter_.OpenRequests[1].InitialDir, mainFolder + "\\Splines");

  // A later run (a new window): each dialog starts in its own last folder, kept absolute.
  form_.reset();
  form_ = std::make_unique<Tform_objedit>(mainFolder);
  ASSERT_TRUE(form_->FormActivate());
  prompter_.OpenAnswers = {Junction(), std::nullopt};
  form_->Load1->trigger();
  form_->SplineTemplatesTab->Button3->click();
  ASSERT_EQ(prompter_.OpenRequests.size(), 4u);
  EXPECT_EQ(prompter_.OpenRequests[2].InitialDir, (root_ / "Sceneryobjects/Zarv_Demo").string());
  EXPECT_EQ(prompter_.OpenRequests[3].InitialDir, (root_ / "Splines/Zarv_Demo").string());
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(EditorWindow, TheStatusLineWarnsAboutWhatTheObjectCannotMean) {
  // The second light's header misspelt: its phases join the first light's, and the paths
  // of the second light name one that does not exist.
  std::string text = ReadAll(JunctionFile());
  const size_t second = text.find("[traffic_light]\r\nEast-West");
  ASSERT_NE(second, std::string::npos);
  text.replace(second, 15, "[traffic_lightx]");
  const stdfs::path broken = root_ / "Sceneryobjects/Zarv_Demo/broken.sco";
  std::ofstream(broken, std::ios::binary) << text;
  prompter_.OpenAnswers = {ToContentPath(broken.string())};
  form_->Load1->trigger();
  ASSERT_TRUE(form_->Document.HasObject());
  const std::string status = form_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(status.find(broken.string() + " - "), 0u) << status;
  EXPECT_NE(status.find(" names traffic light 1, which does not exist (the object has 1 traffic light)"),
            std::string::npos)
      << status;
  EXPECT_NE(status.find("add up to 140.0 s, past the period of 70.0 s"), std::string::npos) << status;
  const QStringList tip = form_->statusBar()->toolTip().split('\n');
  EXPECT_EQ(status.find(" - " + std::to_string(tip.size()) + " warnings: "), broken.string().size())
      << status;

  // Random bytes load as an empty object, with the warning.
  const stdfs::path noise = root_ / "Sceneryobjects/Zarv_Demo/noise.sco";
  std::ofstream(noise, std::ios::binary) << std::string("\x13\x9a\x01\xff\r\n\x7f[x]\r\n", 10);
  prompter_.OpenAnswers = {ToContentPath(noise.string())};
  form_->Load1->trigger();
  EXPECT_EQ(form_->statusBar()->currentMessage().toStdString(),
            noise.string() + " - warning: " + NoObjectKeywordText);
  EXPECT_TRUE(prompter_.Messages.empty());
}

}  // namespace
}  // namespace zarv::tools::objedit
