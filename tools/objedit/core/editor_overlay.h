// What the view draws beyond the object and its paths, filled in by the tabs and windows
// that have something to show: the path Complete would build, the open path ends and their
// near misses, the traffic-light states while the programme plays. The frame draws it
// after the path strips and never edits anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/objedit/core/path_displays.h"

namespace zarv::tools::objedit {

struct TOverlayLine {
  engine::Vector3f From;
  engine::Vector3f To;
  platform::D3DCOLOR Color = 0;
};

struct TEditorOverlay {
  // Drawn half transparent over the paths (the ghost of "Complete to...").
  std::vector<TPathStrip> GhostStrips;
  // A colour the ghost is drawn in instead of its textures: the ghost is not what a click
  // builds but what it would build with Shift toggled.
  std::optional<platform::D3DCOLOR> GhostColor;
  // Per entry of the document's PathDisplays.Strips: a colour the strip is drawn in instead
  // of its texture (empty or shorter: the rest keep their textures).
  std::vector<std::optional<platform::D3DCOLOR>> StripColors;
  // Per entry of PathDisplays.Markers: a colour for the marker mesh (open ends).
  std::vector<std::optional<platform::D3DCOLOR>> MarkerColors;
  // Lines drawn on top (near misses between path ends).
  std::vector<TOverlayLine> Lines;
  // Marks on the points where paths conflict, coloured by what the programme lets happen
  // there; drawn on top like Lines.
  std::vector<TOverlayLine> ConflictMarks;
  // Something in the view moves by itself (a programme playing): frames follow one another
  // while this is set, and come only when something changes otherwise.
  bool Animating = false;
  // A line for the status bar ("the target lies behind the start", ...); empty for none.
  std::string StatusText;

  void Clear() { *this = TEditorOverlay{}; }
};

}  // namespace zarv::tools::objedit
