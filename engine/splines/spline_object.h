// A spline definition (.sli): the cross-section of a road-like strip that is swept along a
// curve. Textured profiles (polylines across the strip), one material per texture, height
// profiles, the paths along the strip and a few global values.
//
// File keywords (whole line, case-sensitive; every other line is free text):
//   [length]         1 float
//   [texture]        the texture file name (the whole line)
//   [heightprofile]  x left, x right, height left, height right
//   [profile]        texture number (counted from 0 in [texture] order)
//   [profilepnt]     x, y, u, v per metre; belongs to the last [profile]
//   [path]           kind, x, y, width, direction (the integers keep their low 8 bits)
//   [halfcantwidth]  1 float
//   [onlyeditor]     no value
//
// A value line that is not a number aborts the load with EConvertError. A [profilepnt]
// before any [profile] belongs to no profile: its lines are read and the point dropped.
// A definition without a profile of at least two points has MaxSubdivisions 0 and yields
// no mesh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/render/material_manager.h"
#include "engine/render/mesh_objects.h"

namespace zarv::platform {
class TContentFolders;
}

namespace zarv::engine {

class TContentContext;

struct TProfilePoint {
  float X = 0;  // lateral, positive to the right looking along the spline
  float Y = 0;  // height
  float U = 0;
  float VPerMetre = 0;  // texture repeats per metre of spline length
};

struct TProfile {
  int32_t TextureIndex = 0;  // number of the [texture] block
  std::vector<TProfilePoint> Points;
};

struct THeightProfile {
  float XLeft = 0;
  float XRight = 0;
  float HeightLeft = 0;
  float HeightRight = 0;
};

struct TSplinePath {
  uint8_t Kind = 0;  // 0 vehicles, 1 pedestrians
  float X = 0;
  float Y = 0;
  float Width = 0;
  uint8_t Direction = 0;  // 0 along the spline, 1 against it, 2 both ways
};

// One segment mesh holds at most this many vertices and indices.
constexpr int32_t SplineMaxVertices = 2580;
constexpr int32_t SplineMaxIndices = 3870;

class TSplineObject {
 public:
  // Loads the file; an unreadable file gives an empty definition. Throws EConvertError on a
  // value line that is not a number. Textures are registered in the context's manager
  // (none without a context). The file and its textures are looked up, and its numbers
  // read, as `content` says; without one, relative names mean the working folder and
  // numbers have '.' (the street tool, which works where it was started).
  TSplineObject(TRenderContext* context, const TContentContext* content, std::string_view fileName);
  // The same from memory with '.' numbers; fileName gives the folder that textures are
  // looked up beside, relative ones in the render context's folders.
  TSplineObject(TRenderContext* context, std::string_view fileName, std::string_view text);
  TSplineObject(const TSplineObject&) = delete;
  TSplineObject& operator=(const TSplineObject&) = delete;

  std::vector<TProfile> Profiles;
  // Scratch output of BuildTemplate, rewritten by every segment generation.
  std::vector<TMeshVertex> TemplateVertices;
  std::vector<uint16_t> TemplateIndices;
  std::vector<uint16_t> TextureIndexStart;   // per texture, one entry more than Textures
  std::vector<uint16_t> TextureVertexStart;  // per texture, one entry more than Textures
  std::vector<THeightProfile> HeightProfiles;
  std::vector<TMaterialProp> Textures;
  float NominalLength = 0;
  float MinProfileX = 0;  // never positive
  float MaxProfileX = 0;  // never negative
  float HalfCantWidth = -1;
  std::string FileName;
  int32_t MaxSubdivisions = 0;
  bool OnlyEditor = false;
  std::vector<TSplinePath> Paths;

  // Sweeps the profiles into the scratch template: min(steps, MaxSubdivisions) lengthwise
  // steps over `length`, grouped by texture. Positions are in spline coordinates
  // (x lateral, y height, z along); mirror negates x and v.
  void BuildTemplate(int32_t steps, bool swapYZ, bool mirror, float length, float texOffset, float xOffset,
                     float yOffset, float uScale, float vScale, float xScale, float yScale);

 private:
  void Load(class TKeywordReader& reader);
  void AddTexture(std::string_view name);

  TRenderContext* context_ = nullptr;
  const platform::TContentFolders* folders_ = nullptr;
};

// The material a [texture] block gets, with the given texture-manager index.
TMaterialProp SplineTextureMaterial(int32_t textureIndex);

}  // namespace zarv::engine
