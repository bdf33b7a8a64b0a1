#include "tools/objedit/core/near_miss_overlay.h"

#include <gtest/gtest.h>

#include "tools/objedit/core/path_tab_state.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

TObjectPathInfo MakePath(Vector3f start, float heading, float radius, float length) {
  TObjectPathInfo path;
  path.StartPos = start;
  path.Heading = heading;
  path.Radius = radius;
  path.Length = length;
  path.PathWidth = 3;
  path.TrafficLight = -1;
  return path;
}

// Path 0 runs north to (0, 0, 10); path 1 starts 0.5 m further on, heading on north; path 2
// joins path 1's end exactly.
std::vector<TObjectPathInfo> PathsWithAGap() {
  return {MakePath({0, 0, 0}, 0, 0, 10), MakePath({0, 0, 10.5f}, 0, 0, 10),
          MakePath({0, 0, 20.5f}, 0, 0, 10)};
}

TEST(NearMissOverlayTest, EntriesNameTheGapAndSelectThePathWhoseStartIsInIt) {
  const std::vector<TNearMissEntry> entries = NearMissEntries(PathsWithAGap());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Text, "path 0 end and path 1 start are 0.50 m apart: they do not join");
  EXPECT_EQ(entries[0].Path, 1);
  EXPECT_FLOAT_EQ(entries[0].Target.z, 10.25f);
  EXPECT_FLOAT_EQ(entries[0].Target.x, 0);

  // Two ends facing each other: the first path of the pair is selected.
  const std::vector<TNearMissEntry> ends =
      NearMissEntries({MakePath({0, 0, 0}, 0, 0, 10), MakePath({0, 0, 20.5f}, 180, 0, 10)});
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Path, 0);
}

TEST(NearMissOverlayTest, OpenEndsAreColouredAndNearMissesJoinedByALine) {
  const std::vector<TObjectPathInfo> paths = PathsWithAGap();
  TEditorOverlay overlay;
  // Two markers more than the paths have, as a template adds them.
  ShowOpenEnds(paths, 8, overlay);
  ASSERT_EQ(overlay.MarkerColors.size(), 8u);
  // Open: path 0 start and end, path 1 start, path 2 end; joined: path 1 end, path 2 start.
  const std::vector<bool> open = {true, true, true, false, false, true, false, false};
  for (size_t i = 0; i < open.size(); ++i) {
    EXPECT_EQ(overlay.MarkerColors[i].has_value(), open[i]) << i;
    if (open[i]) {
      EXPECT_EQ(*overlay.MarkerColors[i], OpenEndColor);
    }
  }
  // The line across the gap, then a post on each of its ends.
  ASSERT_EQ(overlay.Lines.size(), 3u);
  for (const TOverlayLine& line : overlay.Lines) EXPECT_EQ(line.Color, NearMissColor);
  EXPECT_FLOAT_EQ(overlay.Lines[0].From.z, 10);
  EXPECT_FLOAT_EQ(overlay.Lines[0].To.z, 10.5f);
  EXPECT_FLOAT_EQ(overlay.Lines[0].From.y, NearMissLineLift);
  EXPECT_FLOAT_EQ(overlay.Lines[1].From.z, 10);
  EXPECT_FLOAT_EQ(overlay.Lines[1].To.z, 10);
  EXPECT_FLOAT_EQ(overlay.Lines[1].To.y, NearMissPostHeight);
  EXPECT_FLOAT_EQ(overlay.Lines[2].From.z, 10.5f);
}

TEST(NearMissOverlayTest, ForksAndMergesAtTheEdgeAreNoNearMisses) {
  // Two lanes leave one point heading the same way (a straight and a right turn), and two
  // end in one point: open ends, but not gaps.
  const std::vector<TObjectPathInfo> paths = {MakePath({0, 0, 0}, 0, 0, 10), MakePath({0, 0, 0}, 0, 20, 10),
                                              MakePath({30, 0, 0}, 0, 0, 10),
                                              MakePath({30.3f, 0, 0}, 0, 0, 10)};
  EXPECT_TRUE(NearMissEntries(paths).empty());
  TEditorOverlay overlay;
  ShowOpenEnds(paths, 8, overlay);
  EXPECT_TRUE(overlay.Lines.empty());
  EXPECT_TRUE(overlay.MarkerColors[0].has_value());
  EXPECT_TRUE(overlay.MarkerColors[2].has_value());
  // A pair 70 degrees off head-on is shown; one just past a right angle is not.
  for (const auto& [heading, shown] :
       {std::pair{70.0f, true}, std::pair{89.0f, true}, std::pair{91.0f, false}}) {
    const std::vector<TObjectPathInfo> meeting = {MakePath({0, 0, 0}, 0, 0, 10),
                                                  MakePath({0, 0, 10.1f}, heading, 0, 5)};
    const size_t expected = shown ? 1 : 0;
    EXPECT_EQ(NearMissEntries(meeting).size(), expected) << heading;
  }
}

TEST(NearMissOverlayTest, SnappingOneEndOntoTheOtherRemovesTheNearMiss) {
  TEditorDocument document;
  document.Object = std::make_unique<TComplMapObj>(document.Content);
  document.Object->CrossingPaths = PathsWithAGap();
  // Without path 2, which would lie half a metre beyond path 1's end once path 1 moves back.
  document.Object->CrossingPaths.pop_back();
  const std::vector<TNearMissEntry> entries = NearMissEntries(document.Object->CrossingPaths);
  ASSERT_EQ(entries.size(), 1u);
  // The entry selects path 1; a Ctrl-click on path 0's end marker moves path 1's start there.
  document.SelectedPath = entries[0].Path;
  document.RebuildPathDisplays();
  TPathClick click = PathLeftClick(document, {size_t{1}, std::nullopt}, {false, true, false});
  ASSERT_NE(click.Command, nullptr);
  ASSERT_TRUE(document.UndoStack.Execute(std::move(click.Command)).Done);
  document.RebuildPathDisplays();

  EXPECT_TRUE(NearMissEntries(document.Object->CrossingPaths).empty());
  TEditorOverlay overlay;
  ShowOpenEnds(document.Object->CrossingPaths, document.PathDisplays.Markers.size(), overlay);
  EXPECT_TRUE(overlay.Lines.empty());
  EXPECT_FALSE(overlay.MarkerColors[1].has_value());
  EXPECT_FALSE(overlay.MarkerColors[2].has_value());
  EXPECT_TRUE(overlay.MarkerColors[0].has_value());
  EXPECT_TRUE(overlay.MarkerColors[3].has_value());
  // Undo brings the gap back.
  ASSERT_TRUE(document.UndoStack.Undo().Done);
  EXPECT_EQ(NearMissEntries(document.Object->CrossingPaths).size(), 1u);
}

}  // namespace
}  // namespace zarv::tools::objedit
