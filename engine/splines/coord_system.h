// The shape of one spline segment: a straight line or a circular arc, with a vertical curve
// (grade changing linearly along the segment) and a cant (lateral tilt changing linearly).
// Segment space: x to the right, y up, z forward; the centre line starts at the origin.
// Points are given in spline coordinates: (lateral offset, height, distance along the
// centre line).
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

class TCoordSystem {
 public:
  // 0 = straight; else the signed radius of the centre line, positive turning to +x.
  float Radius = 0;
  // Height of the centre line: HalfGradeChange * z^2 + Grade * z.
  float HalfGradeChange = 0;
  float Grade = 0;
  // Height change per metre of lateral offset at the start, and its change per metre.
  float Cant = 0;
  float CantChange = 0;
  // Lateral offsets are clamped to +-this before the cant is applied.
  float HalfCantWidth = 0;

  float HeightAt(float z) const;
  float CantAt(float z, float x) const;
  // The spline point in segment space: on a curve, z is the arc length of the centre line
  // and lateral offsets lie on concentric arcs of radius Radius - x.
  Vector3f SegmentPoint(const Vector3f& splinePoint) const;
};

// Lengthwise steps of a segment of that length: one per 10 m, one per half degree of
// vertical curvature and one per 2 degrees of arc, whichever needs most (below 1 only
// for a negative length).
int32_t SegmentStepCount(const TCoordSystem& coordSystem, float length);

}  // namespace zarv::engine
