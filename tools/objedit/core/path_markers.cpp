/*
 * Derives a path's start and end join markers and the path that continues it. ContinuationOf
 * builds on EndMarkerOf, so a continuation starts exactly where the end marker sits.
 */
#include "tools/objedit/core/path_markers.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

TPathMarker StartMarkerOf(const TObjectPathInfo& path) {
  TPathMarker marker;
  marker.Position = path.StartPos;
  marker.Heading = WrapToRange(path.Heading, 360.0f, 0.0f);
  marker.Grade = path.GradeStart;
  return marker;
}

TPathMarker EndMarkerOf(const TObjectPathInfo& path) {
  const PathPose end = EvaluatePath(path, path.Length);
  TPathMarker marker;
  marker.Position = end.Position;
  // Adding 180 turns the path's direction at its end so that the marker points back into the path.
  marker.Heading = WrapToRange(end.Heading + 180.0f, 360.0f, 0.0f);
  marker.Grade = -path.GradeEnd;
  return marker;
}

float WrapPathHeading(float headingDeg) {
  return WrapToRange(headingDeg, 180.0f, -180.0f);
}

TObjectPathInfo ContinuationOf(const TObjectPathInfo& path) {
  const TPathMarker end = EndMarkerOf(path);
  TObjectPathInfo next = path;
  next.StartPos = end.Position;
  // Turning the end marker round again gives the heading the path leaves with. For example, a path
  // ending at heading 90 gets a marker at 270 and a continuation heading of 90.
  next.Heading = WrapPathHeading(end.Heading + 180.0f);
  next.GradeStart = path.GradeEnd;
  next.TrafficLight = -1;
  return next;
}

}  // namespace zarv::tools::objedit
