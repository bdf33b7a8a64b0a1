// The junction safety findings in the editor's windows: the view's conflict marks, the
// "Path Edit" tab's conflict points of the selected path, and the traffic-light window's
// findings list and conflict band; all follow edits and undo, and nothing is analysed
// again while the document stays as it is.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <filesystem>

#include "engine/render/d3d_init.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/device/render_backend.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/test_application.h"
#include "tools/objedit/main_form.h"
#include "tools/objedit/path_tab.h"
#include "tools/objedit/traffic_light_form.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

TObjectPathInfo Straight(Vector3f start, float heading, int light) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Length = 40;
  path.TrafficLight = light;
  return path;
}

TAmpel Light(const char* name, std::vector<TAmpelPhase> phases) {
  TAmpel light;
  light.Name = name;
  light.Phases = std::move(phases);
  return light;
}

// Path 0 north and path 1 east through the origin, lights 0 and 1 green together 10-20 s.
void CrossingJunction(TComplMapObj& object) {
  object.CrossingPaths = {Straight({0, 0, -20}, 0, 0), Straight({-20, 0, 0}, 90, 1)};
  object.TrafficLights.CompletePeriod = 60;
  object.TrafficLights.Lights = {Light("north", {{20, 6}, {3, 9}, {37, 0}}),
                                 Light("east", {{8, 0}, {2, 3}, {20, 6}, {3, 9}, {27, 0}})};
}

QStringList Texts(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text());
  return texts;
}

class SignalPlanLightWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication("zarv_objedit_tests");
    document_.Object = std::make_unique<TComplMapObj>(document_.Content);
    CrossingJunction(*document_.Object);
    // As the main window does after every edit: the document moves on a revision.
    form_ = std::make_unique<TForm_ampeledit>(document_, [this](std::unique_ptr<TEditCommand> command) {
      const bool done = document_.UndoStack.Execute(std::move(command)).Done;
      ++document_.Revision;
      return done;
    });
    form_->RefreshLights();
    form_->DrawTimeline();
  }

  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
  TEditorDocument document_;
  std::unique_ptr<TForm_ampeledit> form_;
};

TEST_F(SignalPlanLightWindow, FindingsUnderTheDiagramAndTheBandOverTheConflict) {
  const QStringList texts = Texts(*form_->FindingsList);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0],
            "conflict: paths 0 (light 0 \"north\") and 1 (light 1 \"east\") are green together from 10.0 s "
            "to 20.0 s, "
            "crossing at x 0.0, y 0.0");
  ASSERT_EQ(form_->ConflictBand->Times().size(), 1u);
  EXPECT_EQ(form_->ConflictBand->Times()[0].Start, 10);
  EXPECT_EQ(form_->ConflictBand->Times()[0].End, 20);
}

TEST_F(SignalPlanLightWindow, ChoosingAFindingMakesItsLightAndPhaseCurrent) {
  form_->Positions = TLightPositions{1, 3, 0};
  form_->RefreshLights();
  QListWidgetItem* item = form_->FindingsList->item(0);
  form_->FindingsList->itemClicked(item);
  EXPECT_EQ(form_->Controls.Current.Light, 0);
  EXPECT_EQ(form_->Controls.Current.Phase, 0);  // green from 0 to 20 s, the conflict starts at 10 s
  EXPECT_EQ(document_.UndoStack.Count(), 0u);   // nothing was edited
}

TEST_F(SignalPlanLightWindow, FindingsFollowAnEditAndItsUndoAndNotARedraw) {
  const size_t before = document_.SignalPlanComputations();
  for (int frame = 0; frame < 10; ++frame) form_->DrawTimeline();
  EXPECT_EQ(document_.SignalPlanComputations(), before);

  // Light 1's green (its third phase) made red: no conflict, but a light that is never green.
  form_->Positions = TLightPositions{1, 2, 0};
  form_->RefreshLights();
  form_->RadioGroup1Click(0);
  EXPECT_EQ(Texts(*form_->FindingsList),
            QStringList{"never green: light 1 \"east\" has no green phase, used by path 1"});
  EXPECT_TRUE(form_->ConflictBand->Times().empty());

  ASSERT_TRUE(document_.UndoStack.Undo().Done);
  ++document_.Revision;
  form_->DrawTimeline();
  EXPECT_EQ(form_->FindingsList->count(), 1);
  EXPECT_EQ(form_->ConflictBand->Times().size(), 1u);
}

// The main window on a copy of the demo folder, a device that draws nothing.
class SignalPlanEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication("zarv_objedit_tests");
    previous_ = stdfs::current_path();
    root_ = stdfs::temp_directory_path() / ("zarv_objedit_safety_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    stdfs::copy(stdfs::path(ZARV_SOURCE_DIR) / "demo", root_, stdfs::copy_options::recursive);
    form_ = std::make_unique<Tform_objedit>(ToContentPath(root_.string()));
    form_->Device.Context.D3DDevice =
        zarv::engine::rendertest::NewTestDevice(std::make_unique<NullRenderBackend>(), 64, 48);
    ASSERT_TRUE(form_->FormActivate());
    // The unsafe demo junction (its model is not converted here: it loads in part).
    form_->OpenObjectFile(ToContentPath((root_ / "Sceneryobjects/Zarv_Demo/junction_unsafe.sco").string()));
    ASSERT_TRUE(form_->Document.HasObject());
  }
  void TearDown() override {
    form_.reset();
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }

  std::vector<D3DCOLOR> MarkColors() const {
    std::vector<D3DCOLOR> colors;
    const auto& marks = form_->Overlay.ConflictMarks;
    for (size_t i = 0; i < marks.size(); i += 3) colors.push_back(marks[i].Color);
    return colors;
  }

  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{prompter_};
  stdfs::path previous_;
  stdfs::path root_;
  std::unique_ptr<Tform_objedit> form_;
};

TEST_F(SignalPlanEditorWindow, ConflictMarksFollowEditsAndUndo) {
  // Green together, too short an intergreen, no lights, permitted with yielding.
  const std::vector<D3DCOLOR> loaded = {ConflictMarkRed, ConflictMarkAmber, ConflictMarkGrey,
                                        ConflictMarkGrey};
  EXPECT_EQ(MarkColors(), loaded);

  // Light 1 ("A east") loses its green: the first crossing is no longer red.
  ASSERT_TRUE(form_->ExecuteCommand(MakeValueCommand("Phase", form_->Document.Object->TrafficLights.Lights,
                                                     [](const std::vector<TAmpel>& lights) {
                                                       std::vector<TAmpel> next = lights;
                                                       next[1].Phases[2].State = 0;
                                                       return next;
                                                     })));
  EXPECT_EQ(MarkColors()[0], ConflictMarkGrey);
  form_->Undo1->trigger();
  EXPECT_EQ(MarkColors(), loaded);
}

TEST_F(SignalPlanEditorWindow, PathEditTabListsTheSelectedPathsConflictPoints) {
  form_->Document.SelectedPath = 2;
  form_->RefreshFields();
  EXPECT_EQ(Texts(*form_->PathTab->ConflictPointList), QStringList{"with path 3 at 15.0 m (crossing)"});
  form_->Document.SelectedPath = 8;
  form_->RefreshFields();
  EXPECT_EQ(form_->PathTab->ConflictPointList->count(), 0);
}

TEST_F(SignalPlanEditorWindow, RefreshingWithoutAChangeAnalysesNothing) {
  const size_t before = form_->Document.SignalPlanComputations();
  for (int i = 0; i < 5; ++i) {
    form_->RefreshFields();
    form_->LightPlaybackChanged();
  }
  EXPECT_EQ(form_->Document.SignalPlanComputations(), before);
}

}  // namespace
}  // namespace zarv::tools::objedit
