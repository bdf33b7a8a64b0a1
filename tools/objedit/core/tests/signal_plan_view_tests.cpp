// The editor's side of the junction safety check: the analysis is made once per change of
// the document and follows edits and undo, conflict points are marked in the colour of
// what happens there, and a finding leads to its light and phase.
#include "tools/objedit/core/signal_plan_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/traffic_light_edits.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// The objects here are built in memory; their files are never read or written.
TContentContext& ObjectContent() {
  static TContentContext content;
  return content;
}

TObjectPathInfo Straight(Vector3f start, float heading, int light) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Length = 40;
  path.TrafficLight = light;
  return path;
}

TAmpel Light(std::vector<TAmpelPhase> phases) {
  TAmpel light;
  light.Name = "l";
  light.Phases = std::move(phases);
  return light;
}

// Path 0 runs north and path 1 east through the origin (20 m along each); light 0 is green
// 0-20 s, light 1 from 22 s: 2 s where 3.8 s are needed. Paths 2 and 3 cross at x 100 with
// lights 2 and 3 green together 0-30 s.
std::unique_ptr<TComplMapObj> Junction() {
  auto object = std::make_unique<TComplMapObj>(ObjectContent());
  object->CrossingPaths = {Straight({0, 0, -20}, 0, 0), Straight({-20, 0, 0}, 90, 1),
                           Straight({100, 0, -20}, 0, 2), Straight({80, 0, 0}, 90, 3)};
  TAmpelGroup& group = object->TrafficLights;
  group.CompletePeriod = 60;
  group.Lights = {Light({{20, 6}, {3, 9}, {37, 0}}), Light({{20, 0}, {2, 3}, {20, 6}, {3, 9}, {15, 0}}),
                  Light({{30, 6}, {3, 9}, {27, 0}}), Light({{30, 6}, {3, 9}, {27, 0}})};
  return object;
}

TEST(SignalPlanViewTest, AnalysedOncePerRevisionAndFollowingEditsAndUndo) {
  TEditorDocument document;
  document.Object = Junction();
  EXPECT_EQ(document.SignalPlan().Conflicts.size(), 1u);
  for (int frame = 0; frame < 5; ++frame) document.SignalPlan();
  EXPECT_EQ(document.SignalPlanComputations(), 1u);

  // Light 3 turns red where it was green (its first phase): the conflict is gone.
  TLightPositions positions{3, 0, 0};
  TLightTarget target{document.Object->TrafficLights, document.Object->CrossingPaths, positions};
  TLightEdit edit = MakePhaseStateEdit(target, 0);
  ASSERT_NE(edit.Command, nullptr);
  ASSERT_TRUE(document.UndoStack.Execute(std::move(edit.Command)).Done);
  ++document.Revision;  // what Changed() does after every edit
  EXPECT_TRUE(document.SignalPlan().Conflicts.empty());
  EXPECT_EQ(document.SignalPlanComputations(), 2u);

  ASSERT_TRUE(document.UndoStack.Undo().Done);
  ++document.Revision;
  EXPECT_EQ(document.SignalPlan().Conflicts.size(), 1u);
  EXPECT_EQ(document.SignalPlanComputations(), 3u);
}

TEST(SignalPlanViewTest, ConflictPointsAreMarkedRedAmberOrGrey) {
  auto object = Junction();
  // A third crossing at x 200 without trouble: two paths on lights that never overlap and
  // have time enough between them.
  object->CrossingPaths.push_back(Straight({200, 0, -20}, 0, 0));
  object->CrossingPaths.push_back(Straight({180, 0, 0}, 90, 0));
  object->CrossingPaths.back().BlockedPaths.push_back({4, 0});
  const TSignalPlan plan = AnalyseSignalPlan(object->CrossingPaths, object->TrafficLights);
  ASSERT_EQ(plan.ConflictPoints.size(), 3u);
  TEditorOverlay overlay;
  ShowConflictPoints(plan, overlay);
  ASSERT_EQ(overlay.ConflictMarks.size(), 9u);
  EXPECT_EQ(overlay.ConflictMarks[0].Color, ConflictMarkAmber);  // the 2 s intergreen
  EXPECT_EQ(overlay.ConflictMarks[3].Color, ConflictMarkRed);    // green together
  EXPECT_EQ(overlay.ConflictMarks[6].Color, ConflictMarkGrey);
  // The post stands on the point.
  EXPECT_NEAR(overlay.ConflictMarks[5].From.x, 100, 1e-4);
  EXPECT_NEAR(overlay.ConflictMarks[5].To.y - overlay.ConflictMarks[5].From.y, ConflictMarkPostHeight, 1e-5);
}

TEST(SignalPlanViewTest, ConflictTimesJoinWhereTheyTouch) {
  TSignalPlan plan;
  plan.Conflicts.resize(2);
  plan.Conflicts[0].Windows = {{10, 20}, {40, 45}};
  plan.Conflicts[1].Windows = {{15, 30}};
  const std::vector<TTimeWindow> times = ConflictTimes(plan);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0].Start, 10);
  EXPECT_EQ(times[0].End, 30);
  EXPECT_EQ(times[1].Start, 40);
  EXPECT_EQ(times[1].End, 45);
}

TEST(SignalPlanViewTest, AFindingMakesItsLightAndPhaseCurrent) {
  const auto object = Junction();
  const TSignalPlan plan = AnalyseSignalPlan(object->CrossingPaths, object->TrafficLights);
  const std::vector<TSignalFinding> findings = SignalPlanFindings(plan, object->TrafficLights);
  TLightPositions positions;
  // The conflict of lights 2 and 3 from 0 s: light 2, its green phase.
  ASSERT_FALSE(findings.empty());
  ASSERT_TRUE(ShowFinding(findings[0], object->TrafficLights, positions));
  EXPECT_EQ(positions.Light, 2);
  EXPECT_EQ(positions.Phase, 0);
  // The intergreen shortfall after light 0's green ends at 20 s: light 0, the green phase
  // that ends there.
  const auto shortfall = std::find_if(findings.begin(), findings.end(), [](const TSignalFinding& f) {
    return f.Text.rfind("intergreen", 0) == 0;
  });
  ASSERT_NE(shortfall, findings.end());
  ASSERT_TRUE(ShowFinding(*shortfall, object->TrafficLights, positions));
  EXPECT_EQ(positions.Light, 0);
  EXPECT_EQ(positions.Phase, 0);
  TSignalFinding none;
  EXPECT_FALSE(ShowFinding(none, object->TrafficLights, positions));
}

TEST(SignalPlanViewTest, PhaseAtFollowsTheDiagram) {
  const TAmpel light = Light({{5, 0}, {10, 6}, {1, 9}});
  EXPECT_EQ(PhaseAt(light, 0), 0);
  EXPECT_EQ(PhaseAt(light, 4.9), 0);
  EXPECT_EQ(PhaseAt(light, 5), 1);
  EXPECT_EQ(PhaseAt(light, 15), 2);
  EXPECT_EQ(PhaseAt(light, 500), 2);
  EXPECT_EQ(PhaseAt(TAmpel{}, 3), -1);
}

}  // namespace
}  // namespace zarv::tools::objedit
