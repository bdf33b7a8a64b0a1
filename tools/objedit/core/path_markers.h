// Where a crossing path can be joined: its two end markers, and the path that continues
// it. Shared by the view's markers, snapping, "Create new Path" and Complete, so that a
// path built by one of them starts exactly where the others expect it.
#pragma once

#include "engine/objects/scenery/object_paths.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// A marker's heading points into its path (degrees, 0 ... 360). Its grade is the gradient
// met when moving from the marker in that direction: the path's GradeStart at a start
// marker, -GradeEnd at an end marker (the path climbs towards its end when GradeEnd > 0,
// so coming back into it from the end goes down).
struct TPathMarker {
  engine::Vector3f Position;
  float Heading = 0;
  float Grade = 0;
};

TPathMarker StartMarkerOf(const engine::TObjectPathInfo& path);
TPathMarker EndMarkerOf(const engine::TObjectPathInfo& path);

// Headings as stored in a path: -180 ... 180.
float WrapPathHeading(float headingDeg);

// A copy of `path` that starts at its end, heading on where it ends, with the gradient it
// ends with and no traffic light: what "Create new Path" appends after a selected path.
engine::TObjectPathInfo ContinuationOf(const engine::TObjectPathInfo& path);

}  // namespace zarv::tools::objedit
