// Picking a crossing path in the view by its drawn strip: the ray under the pointer against
// the surface each strip covers (its centre line at its drawn width, with the path's
// height and gradients), so curved and climbing paths are hit where they are drawn.
#pragma once

#include <optional>
#include <vector>

#include "engine/objects/scenery/object_paths.h"
#include "tools/objedit/core/path_displays.h"
#include "tools/objedit/core/pick.h"

namespace zarv::tools::objedit {

// Beyond this distance from the ray's origin nothing is picked.
constexpr float PickMaxDistance = 1000000.0f;
// A strip drawn narrower than this is still picked across this width, so thin paths stay
// clickable.
constexpr float PickMinWidth = 1.0f;
// The footprint follows a path in pieces no longer than this, and no piece turns more than
// PickMaxPieceTurnDeg.
constexpr float PickMaxPieceLength = 1.0f;
constexpr float PickMaxPieceTurnDeg = 5.0f;
// A footprint is never cut into more pieces than this (absurd lengths from files).
constexpr int PickMaxPieces = 4096;

// The distance along the ray (in metres) at which it meets the path's footprint of the
// given width; none when it misses, the path has no usable geometry, or the hit lies
// behind the origin or beyond PickMaxDistance.
std::optional<float> IntersectPathFootprint(const engine::TObjectPathInfo& path, float width,
                                            const TPickRay& ray);

// The crossing path (number) whose strip the ray meets nearest to its origin, leaving out
// path `exclude` (the selected one, so a click on it can reach a path beneath); ties go to
// the earlier path. Template strips are not crossing paths and are never picked. Strips
// are matched to paths by number; their drawn width is the strip's lateral scale.
std::optional<int> PickPathStrip(const std::vector<engine::TObjectPathInfo>& paths,
                                 const TPathDisplays& displays, const TPickRay& ray, int exclude);

}  // namespace zarv::tools::objedit
