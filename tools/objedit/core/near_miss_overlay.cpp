/*
 * Turns the engine's open path ends and near misses into what the editor shows: list entries for
 * the path tab, plus marker colours and lines in the overlay. NearMissEntries builds one entry per
 * near miss, holding its text, the path to select and a camera target half way between the two
 * ends. ShowOpenEnds resets the overlay's colours and lines and fills them again from the same
 * engine queries. Both read end positions through PathEndPosition, and markers are numbered two
 * per path, start before end.
 */
#include "tools/objedit/core/near_miss_overlay.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

size_t MarkerOf(const TPathEndRef& end) {
  // Path i's start is marker 2i and its end 2i + 1, so the end of path 3 is marker 7.
  return 2 * end.Path + (end.End == TPathEndKind::End ? 1 : 0);
}

int PathToSelect(const TPathNearMiss& nearMiss) {
  if (nearMiss.First.End == TPathEndKind::Start) return static_cast<int>(nearMiss.First.Path);
  if (nearMiss.Second.End == TPathEndKind::Start) return static_cast<int>(nearMiss.Second.Path);
  // Neither end is a start when two ends meet, and then the first path of the pair is selected.
  return static_cast<int>(nearMiss.First.Path);
}

Vector3f Lifted(Vector3f position, float height) {
  position.y += height;
  return position;
}

}  // namespace

Vector3f PathEndPosition(const TObjectPathInfo& path, TPathEndKind end) {
  return end == TPathEndKind::Start ? StartMarkerOf(path).Position : EndMarkerOf(path).Position;
}

std::vector<TNearMissEntry> NearMissEntries(const std::vector<TObjectPathInfo>& paths) {
  std::vector<TNearMissEntry> entries;
  for (const TPathNearMiss& nearMiss : FindPathNearMisses(paths)) {
    TNearMissEntry entry;
    entry.NearMiss = nearMiss;
    entry.Text = NearMissText(nearMiss);
    entry.Path = PathToSelect(nearMiss);
    const Vector3f a = PathEndPosition(paths[nearMiss.First.Path], nearMiss.First.End);
    const Vector3f b = PathEndPosition(paths[nearMiss.Second.Path], nearMiss.Second.End);
    // The plain midpoint: ends at (0, 0, 0) and (2, 0, 4) give (1, 0, 2).
    entry.Target = Vector3f{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    entries.push_back(std::move(entry));
  }
  return entries;
}

void ShowOpenEnds(const std::vector<TObjectPathInfo>& paths, size_t markerCount, TEditorOverlay& overlay) {
  // Every marker starts uncoloured, so an end that has been joined since the last call loses its
  // open-end colour.
  overlay.MarkerColors.assign(markerCount, std::nullopt);
  for (const TPathEndRef& end : FindOpenPathEnds(paths)) {
    const size_t marker = MarkerOf(end);
    // Ends whose marker number is not below markerCount get no colour.
    if (marker < markerCount) overlay.MarkerColors[marker] = OpenEndColor;
  }
  overlay.Lines.clear();
  for (const TPathNearMiss& nearMiss : FindPathNearMisses(paths)) {
    const Vector3f a = PathEndPosition(paths[nearMiss.First.Path], nearMiss.First.End);
    const Vector3f b = PathEndPosition(paths[nearMiss.Second.Path], nearMiss.Second.End);
    // Three lines per near miss: the lifted connector, then an upright post from each end.
    overlay.Lines.push_back(
        TOverlayLine{Lifted(a, NearMissLineLift), Lifted(b, NearMissLineLift), NearMissColor});
    overlay.Lines.push_back(TOverlayLine{a, Lifted(a, NearMissPostHeight), NearMissColor});
    overlay.Lines.push_back(TOverlayLine{b, Lifted(b, NearMissPostHeight), NearMissColor});
  }
}

}  // namespace zarv::tools::objedit
