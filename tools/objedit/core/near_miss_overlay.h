// The open path ends and their near misses as the editor shows them: open ends get a
// marker colour of their own, each near miss a line between its two ends in a warning
// colour, and the path tab lists them so the user can go to each and close the gap.
#pragma once

#include <string>
#include <vector>

#include "engine/objects/scenery/path_near_misses.h"
#include "tools/objedit/core/editor_overlay.h"

namespace zarv::tools::objedit {

// Open ends in cyan, which neither the path textures nor the marker mesh use.
constexpr platform::D3DCOLOR OpenEndColor = platform::D3DCOLOR_XRGB(0, 220, 255);
constexpr platform::D3DCOLOR NearMissColor = platform::D3DCOLOR_XRGB(255, 48, 0);
// The near-miss line floats this far above the ends, so the strips beneath do not hide it.
constexpr float NearMissLineLift = 0.05f;
// A gap of a few centimetres is a dot from the usual camera distance: a post of this height
// stands on each of its ends, so it can be found from afar.
constexpr float NearMissPostHeight = 3.0f;

// One line of the near-miss list.
struct TNearMissEntry {
  engine::TPathNearMiss NearMiss;
  std::string Text;  // as the batch check words it
  // The path the entry selects: the one whose start is part of the pair (snapping its start
  // onto the other end closes the gap), else the first path of the pair.
  int Path = 0;
  // Where the camera looks when the entry is chosen: half way between the two ends.
  engine::Vector3f Target;
};

// The position of one end of a path (its marker's position).
engine::Vector3f PathEndPosition(const engine::TObjectPathInfo& path, engine::TPathEndKind end);

// The near misses the editor lists and draws, in the engine's order.
std::vector<TNearMissEntry> NearMissEntries(const std::vector<engine::TObjectPathInfo>& paths);

// Fills the overlay's marker colours for the crossing paths' open ends (markers 2i and
// 2i + 1; template markers and joined ends keep their texture) for markerCount markers,
// and per near miss the list shows, the line between its ends followed by a post on each
// end.
void ShowOpenEnds(const std::vector<engine::TObjectPathInfo>& paths, size_t markerCount,
                  TEditorOverlay& overlay);

}  // namespace zarv::tools::objedit
