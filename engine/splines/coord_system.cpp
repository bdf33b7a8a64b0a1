#include "engine/splines/coord_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarv::engine {

namespace {

// trunc(value) as an int, with values beyond the int range (or not numbers) held at its
// ends, so absurd lengths give absurd but harmless step counts.
int32_t TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(value), lowest, highest));
}

int32_t AddOne(int32_t value) {
  return value < std::numeric_limits<int32_t>::max() ? value + 1 : value;
}

}  // namespace

float TCoordSystem::HeightAt(float z) const {
  return HalfGradeChange * z * z + Grade * z;
}

float TCoordSystem::CantAt(float z, float x) const {
  // std::clamp needs lo <= hi; a negative width clamps every offset to 0 in the same way.
  const float width = std::max(HalfCantWidth, 0.0f);
  const float clamped = std::min(std::max(x, -width), width);
  return -clamped * (Cant + CantChange * z);
}

Vector3f TCoordSystem::SegmentPoint(const Vector3f& splinePoint) const {
  const float x = splinePoint.x;
  const float z = splinePoint.z;
  const float y = splinePoint.y + HeightAt(z) + CantAt(z, x);
  if (Radius == 0) return Vector3f{x, y, z};
  // The rotation about y of D3DXMatrixRotationY applied to (x - Radius, y, 0).
  const float theta = z / Radius;
  const float px = x - Radius;
  return Vector3f{px * std::cos(theta) + Radius, y, -px * std::sin(theta)};
}

int32_t SegmentStepCount(const TCoordSystem& coordSystem, float length) {
  int32_t verticalSteps = 1;
  if (coordSystem.HalfGradeChange != 0) {
    const float verticalRadius = 1.0f / (2.0f * std::fabs(coordSystem.HalfGradeChange));
    verticalSteps = AddOne(TruncToInt(length / (verticalRadius * 0.008726647222)));
  }
  int32_t arcSteps = 1;
  if (coordSystem.Radius != 0) {
    arcSteps = AddOne(TruncToInt(length / (std::fabs(coordSystem.Radius) * 0.03490658889)));
  }
  return std::max({TruncToInt(length / 10.0), verticalSteps, arcSteps});
}

}  // namespace zarv::engine
