// The template sweep: every usable profile becomes a grid of (steps + 1) rows of its points,
// grouped by texture so that each texture is one run of indices (one mesh subset).
#include <algorithm>

#include "engine/splines/spline_object.h"

namespace zarv::engine {

namespace {

// Settings of one template build, shared by every profile; Steps is already clamped.
struct TSweep {
  int32_t Steps;
  bool Mirror;
  bool KeepQuadOrder;  // swapYZ equals mirror: the two flips cancel out
  float Length;
  float TexOffset;
  float XOffset, YOffset, UScale, VScale, XScale, YScale;
};

// Appends one profile as (Steps + 1) rows of its m points plus two triangles per cell, after
// whatever the buffers already hold; the new indices count from base. It needs Steps of at least 1
// and two or more points, which BuildTemplate checks.
void SweepProfile(const TProfile& profile, const TSweep& sweep, std::vector<TMeshVertex>& vertices,
                  std::vector<uint16_t>& indices) {
  const int32_t m = static_cast<int32_t>(profile.Points.size());
  const int32_t n = sweep.Steps;
  const int32_t base = static_cast<int32_t>(vertices.size());
  const size_t firstIndex = indices.size();
  // Example: 3 points and 2 steps add 9 vertices and 2 * 2 * 6 = 24 indices.
  vertices.resize(vertices.size() + static_cast<size_t>((n + 1) * m));
  indices.resize(indices.size() + static_cast<size_t>(n * (m - 1) * 6));

  for (int32_t k = 0; k <= n; ++k) {
    // Length 20 with 2 steps gives rows at z = 0, 10 and 20.
    const float z = static_cast<float>(k) * sweep.Length / static_cast<float>(n);
    for (int32_t l = 0; l < m; ++l) {
      const TProfilePoint& point = profile.Points[static_cast<size_t>(l)];
      TMeshVertex& vertex = vertices[static_cast<size_t>(base + l + k * m)];
      const float x = sweep.XOffset + sweep.XScale * point.X;
      // TexOffset shifts v so the texture can continue from a preceding piece; mirroring negates v
      // along with x.
      const float v = sweep.VScale * point.VPerMetre * (z + sweep.TexOffset);
      vertex.Position = Vector3f{sweep.Mirror ? -x : x, sweep.YOffset + sweep.YScale * point.Y, z};
      vertex.Normal = Vector3f{0, 1, 0};
      vertex.TexCoord = Vector2f{sweep.UScale * point.U, sweep.Mirror ? -v : v};
      vertex.TexCoord2 = Vector2f{0, 0};
    }
  }

  for (int32_t k = 0; k < n; ++k) {
    for (int32_t l = 0; l < m - 1; ++l) {
      // b is point l in row k, and bm is the same point one row on, m vertices further.
      const auto b = static_cast<uint16_t>(base + l + k * m);
      const auto bm = static_cast<uint16_t>(b + m);
      uint16_t* quad = &indices[firstIndex + static_cast<size_t>((k * (m - 1) + l) * 6)];
      // When exactly one of mirror and swapYZ is set, the other branch reverses the winding of
      // both triangles.
      if (sweep.KeepQuadOrder) {
        const uint16_t corners[6] = {b,
                                     bm,
                                     static_cast<uint16_t>(bm + 1),
                                     static_cast<uint16_t>(b + 1),
                                     b,
                                     static_cast<uint16_t>(bm + 1)};
        std::copy(corners, corners + 6, quad);
      } else {
        const uint16_t corners[6] = {
            b, static_cast<uint16_t>(bm + 1), bm, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(bm + 1),
            b};
        std::copy(corners, corners + 6, quad);
      }
    }
  }
}

}  // namespace

void TSplineObject::BuildTemplate(int32_t steps, bool swapYZ, bool mirror, float length, float texOffset,
                                  float xOffset, float yOffset, float uScale, float vScale, float xScale,
                                  float yScale) {
  // KeepQuadOrder is true when mirror and swapYZ are both set or both clear.
  const TSweep sweep{std::min(steps, MaxSubdivisions),
                     mirror,
                     swapYZ == mirror,
                     length,
                     texOffset,
                     xOffset,
                     yOffset,
                     uScale,
                     vScale,
                     xScale,
                     yScale};
  TemplateVertices.clear();
  TemplateIndices.clear();
  TemplateVertices.reserve(SplineMaxVertices);
  TemplateIndices.reserve(SplineMaxIndices);
  // One entry per texture plus one: texture t's run goes from entry t to entry t + 1, so a texture
  // without profiles gets an empty run, and entry 0 stays 0.
  TextureIndexStart.assign(Textures.size() + 1, 0);
  TextureVertexStart.assign(Textures.size() + 1, 0);

  for (size_t t = 0; t < Textures.size(); ++t) {
    // A definition without room for one step (no usable profile, or too many points) gets
    // no geometry at all.
    if (sweep.Steps >= 1) {
      for (const TProfile& profile : Profiles) {
        // A profile whose TextureIndex matches no texture is never swept.
        if (profile.TextureIndex != static_cast<int32_t>(t) || profile.Points.size() < 2) continue;
        SweepProfile(profile, sweep, TemplateVertices, TemplateIndices);
      }
    }
    TextureIndexStart[t + 1] = static_cast<uint16_t>(TemplateIndices.size());
    TextureVertexStart[t + 1] = static_cast<uint16_t>(TemplateVertices.size());
  }
}

}  // namespace zarv::engine
