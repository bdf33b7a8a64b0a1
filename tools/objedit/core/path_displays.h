// What the view draws for paths, as plain records a renderer turns into strips: one strip
// per crossing path, then one per path of every spline template, and two markers per strip
// (2k its start, 2k + 1 its end).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/scenery/object_paths.h"
#include "engine/splines/coord_system.h"
#include "engine/splines/spline_object.h"
#include "tools/objedit/core/path_markers.h"

namespace zarv::tools::objedit {

// Path textures: index = type * 2 + direction / 2.
constexpr int PathTextureCount = 8;
// Width of a crossing path's strip (other than the selected one) while "True width of
// paths" is off.
constexpr float NarrowPathWidth = 0.5f;
// Length of a template's drawn piece.
constexpr float TemplateStripLength = 20.0f;

struct TPathStrip {
  engine::TCoordSystem CoordSystem;
  float Length = 0;
  // Placement: turned about the vertical axis by Heading (degrees), then moved to Position.
  engine::Vector3f Position;
  float Heading = 0;
  engine::Matrix4f Placement;
  // Generation: offsets of the cross-section, texture scales, lateral and height scales.
  float OffsetX = 0;
  float OffsetY = 0;
  float TextureScaleU = 1;
  float TextureScaleV = 1;
  float LateralScale = 1;
  float HeightScale = 1;
  uint8_t PathType = 0;
  uint8_t PathDirection = 0;
  int TextureIndex = -1;    // -1: type or direction outside the textures, drawn untextured
  int TemplateNumber = -1;  // -1 for a crossing path
};

// One spline template as the view needs it: where it is and the paths of its definition.
// A template whose definition could not be loaded has HasSpline false and draws no paths.
struct TTemplatePaths {
  engine::Vector3f Position;
  float Heading = 0;
  bool HasSpline = false;
  std::vector<engine::TSplinePath> Paths;
};

struct TPathDisplays {
  std::vector<TPathStrip> Strips;
  std::vector<TPathMarker> Markers;
};

int PathTextureIndex(uint8_t pathType, uint8_t pathDirection);
// Turned about the vertical axis by headingDeg, then moved to position.
engine::Matrix4f PlacementMatrix(const engine::Vector3f& position, float headingDeg);
// The strip's coordinate system: radius, gradient change spread over the length (none for
// a path of length 0), start gradient, no cant.
engine::TCoordSystem PathCoordSystem(const engine::TObjectPathInfo& path);

TPathDisplays BuildPathDisplays(const std::vector<engine::TObjectPathInfo>& paths, int selection,
                                bool trueWidth, const std::vector<TTemplatePaths>& templates);

}  // namespace zarv::tools::objedit
