/*
 * Turns a spline definition and a coordinate system into one Direct3D mesh. Generate has the
 * definition sweep its profiles into a template and maps every template vertex into segment space.
 * It then fills the mesh buffers, assigns one attribute range per texture, and computes normals
 * and bounds. Ready marks a complete mesh, and Render and Pick return early without it. Visibility
 * compares the camera distance, less twice the bounding radius, with the context's view range and
 * also checks the frustum.
 */
#include "engine/splines/spline_segment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/foundation/log.h"
#include "engine/render/camera.h"
#include "engine/render/material_manager.h"
#include "engine/render/render_context.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// The first vertex resets the area to one point, so an area left from an earlier generation does
// not carry over.
void WidenArea(TSegmentArea& area, const Vector3f& position, bool first) {
  if (first) {
    area = TSegmentArea{position.x, position.x, position.z, position.z};
    return;
  }
  area.MinX = std::min(area.MinX, position.x);
  area.MaxX = std::max(area.MaxX, position.x);
  area.MinZ = std::min(area.MinZ, position.z);
  area.MaxZ = std::max(area.MaxZ, position.z);
}

}  // namespace

TSplineSegment::TSplineSegment() {
  // A small box around the origin serves as bounds until a mesh is generated.
  BoxMax = Vector3f{0.1f, 0.1f, 0.1f};
  BoxMin = Vector3f{-0.1f, -0.1f, -0.1f};
}

HRESULT TSplineSegment::Generate(TRenderContext& context, std::unique_ptr<TCoordSystem> coordSystem,
                                 bool swapYZ, float xOffset, float yOffset, float uScale, float vScale,
                                 float xScale, float yScale) {
  Context = &context;
  XOffset = xOffset;
  YOffset = yOffset;
  CoordSystem = std::move(coordSystem);
  // A missing coordinate system becomes the default one, straight and level.
  if (!CoordSystem) CoordSystem = std::make_unique<TCoordSystem>();
  // Whatever was generated before is replaced, also by nothing.
  Ready = false;
  // Editor-only definitions are dropped unless the context shows them; the old mesh is released so
  // nothing stale is drawn.
  if (!Spline || (Spline->OnlyEditor && !context.ShowEditorOnlySplines)) {
    ReleaseMesh();
    return D3DERR_INVALIDCALL;
  }

  // The step count follows length and curvature; BuildTemplate caps it at MaxSubdivisions.
  const int32_t steps = SegmentStepCount(*CoordSystem, Length);
  Spline->BuildTemplate(steps, swapYZ, Mirror, Length, TexOffset, xOffset, yOffset, uScale, vScale, xScale,
                        yScale);

  ReleaseMesh();
  ID3DXMesh* mesh = nullptr;
  const HRESULT created = D3DXCreateMeshFVF(static_cast<DWORD>(Spline->TemplateIndices.size() / 3),
                                            static_cast<DWORD>(Spline->TemplateVertices.size()),
                                            D3DXMESH_MANAGED, MeshVertexFvf, context.D3DDevice, &mesh);
  if (FAILED(created) || !mesh) {
    LogD3DError(FAILED(created) ? created : D3DERR_INVALIDCALL, "Spline Mesh: Create", LogLevel::Error);
    return FAILED(created) ? created : D3DERR_INVALIDCALL;
  }
  Mesh = ComPtr<ID3DXMesh>(mesh);

  // Vertex buffer failures are only logged; the index buffer result alone decides Ready and the
  // return value.
  FillVertexBuffer(swapYZ);
  const HRESULT indexResult = FillIndexBuffer();

  // One subset per texture of the definition; the materials are the definition's, which
  // never change after loading, so a copy serves as well as sharing them.
  Materials = Spline->Textures;
  std::vector<int32_t> indexStarts(Spline->TextureIndexStart.begin(), Spline->TextureIndexStart.end());
  // TextureIndexStart has one entry more than Textures, so consecutive entries bound each
  // texture's indices.
  SetAttributeRanges(indexStarts);
  LogD3DError(D3DXComputeNormals(Mesh.Get(), nullptr), "Spline Mesh: Compute Normals", LogLevel::Warning);

  if (SUCCEEDED(indexResult)) {
    SetBounds();
    Ready = true;
  }
  return indexResult;
}

void TSplineSegment::FillVertices(bool swapYZ, TMeshVertex* vertices) {
  const std::vector<TMeshVertex>& source = Spline->TemplateVertices;
  for (size_t i = 0; i < source.size(); ++i) {
    TMeshVertex vertex = source[i];
    Vector3f position = CoordSystem->SegmentPoint(vertex.Position);
    if (swapYZ) std::swap(position.y, position.z);
    vertex.Position = position;
    // The second texture coordinate is the position's x and z after any swap.
    vertex.TexCoord2 = Vector2f{position.x, position.z};
    WidenArea(Area, position, i == 0);
    vertices[i] = vertex;
  }
}

void TSplineSegment::FillVertexBuffer(bool swapYZ) {
  VertexCount = static_cast<int32_t>(Spline->TemplateVertices.size());
  std::vector<TMeshVertex> vertices(Spline->TemplateVertices.size());
  FillVertices(swapYZ, vertices.data());

  ComPtr<IDirect3DVertexBuffer9> buffer;
  const HRESULT got = Mesh->GetVertexBuffer(buffer.ReleaseAndGetAddressOf());
  LogD3DError(got, "Spline Mesh: Get Vertex Buffer", LogLevel::Warning);
  if (FAILED(got) || !buffer) return;
  void* data = nullptr;
  const HRESULT locked = buffer->Lock(0, static_cast<UINT>(vertices.size() * sizeof(TMeshVertex)), &data, 0);
  LogD3DError(locked, "Spline Mesh: Lock VB", LogLevel::Warning);
  if (FAILED(locked)) return;
  // Empty data skips memcpy, so a null source pointer is never passed.
  if (!vertices.empty()) std::memcpy(data, vertices.data(), vertices.size() * sizeof(TMeshVertex));
  LogD3DError(buffer->Unlock(), "Spline Mesh: Unlock VB", LogLevel::Warning);
}

HRESULT TSplineSegment::FillIndexBuffer() {
  ComPtr<IDirect3DIndexBuffer9> buffer;
  const HRESULT got = Mesh->GetIndexBuffer(buffer.ReleaseAndGetAddressOf());
  LogD3DError(got, "Spline Mesh: Get Index Buffer", LogLevel::Warning);
  if (FAILED(got) || !buffer) return FAILED(got) ? got : D3DERR_INVALIDCALL;

  const std::vector<uint16_t>& indices = Spline->TemplateIndices;
  IndexCount = static_cast<int32_t>(indices.size());
  void* data = nullptr;
  const HRESULT locked = buffer->Lock(0, static_cast<UINT>(indices.size() * sizeof(uint16_t)), &data, 0);
  LogD3DError(locked, "Spline Mesh: Lock IB", LogLevel::Warning);
  if (FAILED(locked)) return locked;
  if (!indices.empty()) std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
  const HRESULT unlocked = buffer->Unlock();
  LogD3DError(unlocked, "Spline Mesh: Unlock IB", LogLevel::Warning);
  return unlocked;
}

void TSplineSegment::SetBounds() {
  // The box is axis-aligned in mesh space, so its rotation is the identity.
  MeshBoundingBox(Mesh.Get(), &BoxMin, &BoxMax);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) BoxRotation[row][column] = row == column ? 1.0f : 0.0f;
  }
  BoxHalfSize = (BoxMax - BoxMin) * 0.5f;
  BoxCentre = (BoxMax + BoxMin) * 0.5f;
  // BoxRadius is half the box diagonal, e.g. a 4 × 2 × 4 box gives half size (2, 1, 2) and radius
  // 3.
  BoxRadius = D3DXVec3Length(&BoxHalfSize);
}

void TSplineSegment::UpdateVisibility() {
  AddBenchEntry("ComplObj - Sichtbarkeitscheck", 6);
  Visible = false;
  // The segment's origin under Placement is the point measured from the camera.
  const Vector3f origin = TransformPoint(Vector3f{0, 0, 0}, Placement);
  const Vector3f offset = origin - Context->CameraPosition;
  CameraDistance = D3DXVec3Length(&offset);
  // Taking off twice the radius keeps large segments in range a little longer, e.g. distance 1100,
  // radius 100 and view range 1000 give 900 / 1000 = 0.9, within range.
  const float beyondSphere = std::max(CameraDistance - 2 * BoxRadius, 0.0f);
  // Without a view range nothing is in range (and no 0 / 0 is formed).
  const float viewRange = Context->ViewRange;
  RelativeDistance = viewRange > 0 ? beyondSphere / viewRange : std::numeric_limits<float>::infinity();
  if (RelativeDistance <= 1 && !OutsideFrustum()) Visible = true;
}

void TSplineSegment::Render(bool applyMaterials) {
  if (!Ready) return;
  UpdateVisibility();
  if (!Visible) return;
  IDirect3DDevice9* device = Context->D3DDevice;
  // Light 0 is turned off and light 1 on, and ambient is set to black, through the material
  // manager when the context has one.
  device->LightEnable(0, FALSE);
  device->LightEnable(1, TRUE);
  if (Context->MaterialManager) {
    Context->MaterialManager->SetAmbientLight(D3DCOLORVALUE{0, 0, 0, 0});
  } else {
    device->SetRenderState(D3DRS_AMBIENT, 0);
  }
  TD3DMeshObject::Render(applyMaterials);
}

bool TSplineSegment::Pick(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                          DWORD* faceIndex, float& distance) {
  if (!Ready || !Mesh) return false;
  OrientedBox box;
  for (int axis = 0; axis < 3; ++axis) {
    // Each row of BoxRotation becomes one axis of the oriented box.
    box.Axes[axis] = Vector3f{BoxRotation[axis][0], BoxRotation[axis][1], BoxRotation[axis][2]};
  }
  box.HalfExtents[0] = BoxHalfSize.x;
  box.HalfExtents[1] = BoxHalfSize.y;
  box.HalfExtents[2] = BoxHalfSize.z;
  box.Center = BoxCentre;
  // The ray is first tested against the placed box; distance receives that box distance and is
  // overwritten only on a mesh hit.
  if (!RayHitsBox(origin, direction, TransformBox(box, Placement), distance)) return false;
  const float largestHalf = std::max({BoxHalfSize.x, BoxHalfSize.y, BoxHalfSize.z});
  // A negative maxDistance means no limit; otherwise the box may be hit up to its largest full
  // extent beyond the limit.
  if (maxDistance >= 0 && maxDistance + 2 * largestHalf < distance) return false;

  // The mesh is intersected in its own space, taking origin and direction through the inverse of
  // World.
  const Vector3f localOrigin = InverseTransformPoint(origin, World);
  const Vector3f localDirection = InverseTransformDirection(direction, World);
  BOOL hit = FALSE;
  DWORD face = 0;
  float u = 0, v = 0, meshDistance = 0;
  D3DXIntersect(Mesh.Get(), &localOrigin, &localDirection, &hit, &face, &u, &v, &meshDistance, nullptr,
                nullptr);
  if (!hit) return false;
  distance = meshDistance;
  if (faceIndex) *faceIndex = face;
  return true;
}

}  // namespace zarv::engine
