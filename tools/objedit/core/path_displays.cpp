/*
 * Turns the object's crossing paths and the paths of its spline templates into strip and marker
 * records for the view. Crossing paths keep their own radius, gradient and length. Template paths
 * become fixed-length straight pieces, placed by the template and offset by the path's X and Y.
 * Every strip is placed by the same turn-then-move matrix, and its texture comes from its type and
 * direction.
 */
#include "tools/objedit/core/path_displays.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

Matrix4f PlacementMatrix(const Vector3f& position, float headingDeg) {
  Matrix4f rotation;
  Matrix4f translation;
  Matrix4f placement;
  D3DXMatrixRotationY(&rotation, DegToRad(headingDeg));
  D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
  // With the row-vector matrices of D3DX, rotation times translation turns a point about the
  // vertical axis first and then moves it.
  D3DXMatrixMultiply(&placement, &rotation, &translation);
  return placement;
}

namespace {

TPathStrip CrossingPathStrip(const TObjectPathInfo& path, bool drawnAtTrueWidth) {
  TPathStrip strip;
  strip.CoordSystem = PathCoordSystem(path);
  strip.Length = path.Length;
  strip.Position = path.StartPos;
  strip.Heading = path.Heading;
  strip.Placement = PlacementMatrix(path.StartPos, path.Heading);
  // The selected path is always drawn at its true width; the others are drawn at 0.5 m unless true
  // width is on.
  strip.LateralScale = drawnAtTrueWidth ? path.PathWidth : NarrowPathWidth;
  strip.PathType = path.PathType;
  strip.PathDirection = path.PathDirection;
  strip.TextureIndex = PathTextureIndex(path.PathType, path.PathDirection);
  return strip;
}

TPathStrip TemplatePathStrip(const TTemplatePaths& placement, const TSplinePath& path, int templateNumber,
                             bool trueWidth) {
  TPathStrip strip;
  strip.Length = TemplateStripLength;
  strip.Position = placement.Position;
  strip.Heading = placement.Heading;
  strip.Placement = PlacementMatrix(placement.Position, placement.Heading);
  strip.OffsetX = path.X;
  strip.OffsetY = path.Y;
  // A path against the spline shows its arrows the other way round.
  const float textureScale = path.Direction % 2 == 1 ? -1.0f : 1.0f;
  // Direction 1 or 3 gives -1 on both texture axes, and 0 or 2 gives 1.
  strip.TextureScaleU = textureScale;
  strip.TextureScaleV = textureScale;
  // Template strips fall back to scale 1, not to the narrow width used for crossing paths.
  strip.LateralScale = trueWidth ? path.Width : 1.0f;
  strip.PathType = path.Kind;
  strip.PathDirection = path.Direction;
  strip.TextureIndex = PathTextureIndex(path.Kind, path.Direction);
  strip.TemplateNumber = templateNumber;
  return strip;
}

// A template path's markers: flat and straight along the template's heading, at the
// path's offsets; templates carry no gradient.
void AddTemplateMarkers(const TPathStrip& strip, std::vector<TPathMarker>& markers) {
  // Only start, heading and length are set, so the markers follow a straight line and ignore the
  // strip's coordinate system.
  TObjectPathInfo line;
  line.StartPos = strip.Position;
  line.Heading = strip.Heading;
  line.Length = strip.Length;
  TPathMarker start;
  start.Position = EvaluatePath(line, 0, strip.OffsetX, strip.OffsetY).Position;
  start.Heading = WrapToRange(strip.Heading, 360.0f, 0.0f);
  TPathMarker end;
  end.Position = EvaluatePath(line, strip.Length, strip.OffsetX, strip.OffsetY).Position;
  end.Heading = WrapToRange(strip.Heading + 180.0f, 360.0f, 0.0f);
  markers.push_back(start);
  markers.push_back(end);
}

}  // namespace

int PathTextureIndex(uint8_t pathType, uint8_t pathDirection) {
  // Example: type 1 with direction 3 gives 1 * 2 + 1 = 3. Type 4 gives 8, and direction 4 fails
  // the check; both come out as -1.
  const int index = pathType * 2 + pathDirection / 2;
  // Types and directions from files are bytes; beyond the known ones there is no texture.
  return pathDirection <= 3 && index < PathTextureCount ? index : -1;
}

TCoordSystem PathCoordSystem(const TObjectPathInfo& path) {
  TCoordSystem system;
  system.Radius = path.Radius;
  system.Grade = path.GradeStart;
  // This is half the gradient change per metre: grades 0 to 2 over 10 m give 0.1. A length of 0
  // keeps the default.
  if (path.Length != 0) system.HalfGradeChange = (path.GradeEnd - path.GradeStart) / (2 * path.Length);
  return system;
}

TPathDisplays BuildPathDisplays(const std::vector<TObjectPathInfo>& paths, int selection, bool trueWidth,
                                const std::vector<TTemplatePaths>& templates) {
  TPathDisplays displays;
  for (size_t i = 0; i < paths.size(); ++i) {
    // A selection of -1 matches no index, so no strip is widened.
    const bool selected = static_cast<int>(i) == selection;
    displays.Strips.push_back(CrossingPathStrip(paths[i], trueWidth || selected));
    displays.Markers.push_back(StartMarkerOf(paths[i]));
    displays.Markers.push_back(EndMarkerOf(paths[i]));
  }
  for (size_t j = 0; j < templates.size(); ++j) {
    // The template number stays its index in templates, counting the skipped ones.
    if (!templates[j].HasSpline) continue;
    for (const TSplinePath& path : templates[j].Paths) {
      displays.Strips.push_back(TemplatePathStrip(templates[j], path, static_cast<int>(j), trueWidth));
      // Markers are taken from the strip just pushed, which keeps each start and end at 2k and 2k
      // + 1.
      AddTemplateMarkers(displays.Strips.back(), displays.Markers);
    }
  }
  return displays;
}

}  // namespace zarv::tools::objedit
