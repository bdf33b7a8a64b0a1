// One placed piece of a spline: the profiles of a spline definition swept along a straight
// or curved segment (TCoordSystem) into a triangle mesh, drawn and ray-picked like any mesh
// object. The owner sets Length, TexOffset, Spline, Mirror and Placement, then generates.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/mesh_objects.h"
#include "engine/splines/coord_system.h"
#include "engine/splines/spline_object.h"

namespace zarv::engine {

// Extent of the final vertices in the segment's x-z plane.
struct TSegmentArea {
  float MinX = 0, MaxX = 0, MinZ = 0, MaxZ = 0;
};

class TSplineSegment : public TD3DMeshObject {
 public:
  TSplineSegment();

  int32_t VertexCount = 0;
  int32_t IndexCount = 0;
  bool Visible = false;
  float CameraDistance = 0;
  float RelativeDistance = 0;
  std::unique_ptr<TCoordSystem> CoordSystem;
  float Length = 0;
  float TexOffset = 0;
  TSplineObject* Spline = nullptr;  // not owned
  float XOffset = 0;
  float YOffset = 0;
  bool Mirror = false;
  Matrix4f Placement = IdentityMatrix;
  TSegmentArea Area;
  float BoxRotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector3f BoxHalfSize;
  Vector3f BoxCentre;
  float BoxRadius = 0;

  // Takes the shape and (re)builds the mesh from the definition. swapYZ exchanges height and
  // distance (the mesh export wants z up). The result is that of the index-buffer fill, or
  // the failure that stopped the generation; Ready is set only after a complete one.
  // The mesh is created on the context's device; the segment then draws in that context.
  platform::HRESULT Generate(TRenderContext& context, std::unique_ptr<TCoordSystem> coordSystem, bool swapYZ,
                             float xOffset, float yOffset, float uScale, float vScale, float xScale,
                             float yScale);
  // Distance from the camera and the view-frustum test.
  void UpdateVisibility();
  // Draws the segment when it is ready and visible, with light 1 and no ambient light.
  void Render(bool applyMaterials);
  // The nearest hit of a world-space ray on the mesh; maxDistance below 0 means no limit.
  bool Pick(const Vector3f& origin, const Vector3f& direction, float maxDistance, platform::DWORD* faceIndex,
            float& distance);

 private:
  void FillVertices(bool swapYZ, TMeshVertex* vertices);
  void FillVertexBuffer(bool swapYZ);
  platform::HRESULT FillIndexBuffer();
  void SetBounds();
};

}  // namespace zarv::engine
