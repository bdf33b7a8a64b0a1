/*
 * Tests the mesh layer against a device that records what it draws. Each test builds a mesh with
 * D3DXCreateMeshFVF and fills its vertex, index and attribute buffers by locking them. It then
 * checks normal generation, ray intersection, bounds, subset drawing or cloning by reading the
 * mesh's buffers back. Draw calls reach RecordingBackend, which copies each triangle batch into
 * the RecordingWindow that created it, so drawing tests inspect Window.Draws after EndScene. SetUp
 * must create Device before MakeMesh or CubeData's data is used.
 */
#include "platform/gfx/d3dx/d3dx_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace zarv::platform {

namespace {

// A backend that keeps what it was asked to draw.
class RecordingBackend : public NullRenderBackend {
 public:
  // One recorded batch; the indices are copied out because the batch only points at them.
  struct Draw {
    std::vector<uint16_t> Indices;
    UINT MinIndex;
    UINT VertexRange;
    UINT Stride;
  };
  // Draws is dereferenced unchecked, so it must be set before the first draw; RecordingWindow sets
  // it when it creates the backend.
  HRESULT DrawTriangles(const DeviceState&, const TriangleBatch& batch) override {
    Draws->push_back({std::vector<uint16_t>(batch.Indices, batch.Indices + batch.IndexCount), batch.MinIndex,
                      batch.VertexRange, batch.VertexStride});
    return D3D_OK;
  }
  std::vector<Draw>* Draws = nullptr;
};

class RecordingWindow : public NullWindow {
 public:
  // Every backend made here appends to this window's Draws, so a test reads what the device drew
  // from Window alone.
  std::unique_ptr<RenderBackend> CreateRenderBackend(const D3DPRESENT_PARAMETERS&) override {
    auto backend = std::make_unique<RecordingBackend>();
    backend->Draws = &Draws;
    return backend;
  }
  // Window is declared before Device in MeshTest, so Device is destroyed first and this vector
  // outlives any backend writing into it.
  std::vector<RecordingBackend::Draw> Draws;
};

// Same byte layout as Fvf40: position 12, normal 12, two coordinate pairs 16, for 40 bytes; the
// static_assert keeps the two in step.
struct Vertex40 {
  D3DXVECTOR3 Position;
  D3DXVECTOR3 Normal;
  float U = 0, V = 0, U2 = 0, V2 = 0;
};
static_assert(sizeof(Vertex40) == 40);

constexpr DWORD Fvf40 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;

class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Passing &Window as the device window is what routes the device's draws into Window.Draws.
    ComPtr<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters;
    parameters.Windowed = TRUE;
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &Window,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                     Device.ReleaseAndGetAddressOf()),
              D3D_OK);
  }

  // Face count is indices.size() / 3, so the index list must come in whole triangles; attributes
  // are written only when given, otherwise the buffer keeps what creation put there.
  ComPtr<ID3DXMesh> MakeMesh(const std::vector<Vertex40>& vertices, const std::vector<uint16_t>& indices,
                             const std::vector<DWORD>& attributes = {}) {
    ComPtr<ID3DXMesh> mesh;
    EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(vertices.size()),
                                D3DXMESH_MANAGED, Fvf40, Device.Get(), mesh.ReleaseAndGetAddressOf()),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_DISCARD, &data), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex40));
    EXPECT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    EXPECT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
    // Two bytes per index because the mesh uses a 16-bit index buffer.
    std::memcpy(data, indices.data(), indices.size() * 2);
    EXPECT_EQ(mesh->UnlockIndexBuffer(), D3D_OK);
    if (!attributes.empty()) {
      DWORD* attributeData = nullptr;
      EXPECT_EQ(mesh->LockAttributeBuffer(D3DLOCK_DISCARD, &attributeData), D3D_OK);
      std::copy(attributes.begin(), attributes.end(), attributeData);
      EXPECT_EQ(mesh->UnlockAttributeBuffer(), D3D_OK);
    }
    return mesh;
  }

  RecordingWindow Window;
  ComPtr<IDirect3DDevice9> Device;
};

// A unit cube around the origin with 8 shared corners; faces wound clockwise seen from
// outside, as Direct3D draws front faces.
void CubeData(std::vector<Vertex40>& vertices, std::vector<uint16_t>& indices) {
  vertices.clear();
  for (int i = 0; i < 8; ++i) {
    Vertex40 v;
    // Bit 0 of i picks x, bit 1 y, bit 2 z; for example i = 5 gives (1, -1, 1).
    v.Position = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
    vertices.push_back(v);
  }
  indices = {
      0, 2, 3, 0, 3, 1,  // -z, seen from -z: clockwise
      4, 5, 7, 4, 7, 6,  // +z
      0, 1, 5, 0, 5, 4,  // -y
      2, 6, 7, 2, 7, 3,  // +y
      0, 4, 6, 0, 6, 2,  // -x
      1, 3, 7, 1, 7, 5,  // +x
  };
}

TEST_F(MeshTest, CreatesFortyByteVerticesAndRefusesWhatItCannotHold) {
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, Fvf40, Device.Get(), mesh.ReleaseAndGetAddressOf()),
            D3D_OK);
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 40u);
  EXPECT_EQ(D3DXGetFVFVertexSize(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), 32u);
  ComPtr<IDirect3DIndexBuffer9> indexBuffer;
  ASSERT_EQ(mesh->GetIndexBuffer(indexBuffer.ReleaseAndGetAddressOf()), D3D_OK);
  D3DINDEXBUFFER_DESC desc;
  indexBuffer->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
  // Two faces of three 16-bit indices make 2 * 3 * 2 = 12 bytes.
  EXPECT_EQ(desc.Size, 12u);
  void* data = nullptr;
  EXPECT_EQ(indexBuffer->Lock(0, 12, &data, 0), D3D_OK);
  EXPECT_EQ(indexBuffer->Unlock(), D3D_OK);

  // 70000 vertices is more than a 16-bit index can address.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_MANAGED, Fvf40, Device.Get(), mesh.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED | D3DXMESH_32BIT, Fvf40, Device.Get(),
                              mesh.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
  // A format without a position is refused.
  EXPECT_EQ(
      D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_NORMAL, Device.Get(), mesh.ReleaseAndGetAddressOf()),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, Fvf40, nullptr, mesh.ReleaseAndGetAddressOf()),
            D3DERR_INVALIDCALL);
}

// Each corner should get the mean of its three face directions, (±1, ±1, ±1) / sqrt(3).
TEST_F(MeshTest, NormalsOfACubePointOutOfItsCorners) {
  std::vector<Vertex40> vertices;
  std::vector<uint16_t> indices;
  CubeData(vertices, indices);
  ComPtr<ID3DXMesh> mesh = MakeMesh(vertices, indices);
  ASSERT_EQ(D3DXComputeNormals(mesh.Get(), nullptr), D3D_OK);
  const auto* result = reinterpret_cast<const Vertex40*>(mesh->VertexData());
  // Corner 1 lies in one triangle of the -z face but two of the +x face, so this equal result
  // holds only if a face's share at a corner does not grow with the number of its triangles there.
  const float third = 1.0f / std::sqrt(3.0f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(result[i].Normal.x, result[i].Position.x * third, 1e-5f) << i;
    EXPECT_NEAR(result[i].Normal.y, result[i].Position.y * third, 1e-5f) << i;
    EXPECT_NEAR(result[i].Normal.z, result[i].Position.z * third, 1e-5f) << i;
  }
}

// Without adjacency the ridge copies keep their own face normals; with it they are averaged.
TEST_F(MeshTest, NormalsOfSeparateFacesAreFaceNormalsUnlessAdjacencyJoinsThem) {
  // Two triangles of a roof meeting at x = 0, each with its own copy of the ridge.
  std::vector<Vertex40> vertices(6);
  vertices[0].Position = {-1, 0, 0};
  vertices[1].Position = {0, 1, 1};
  vertices[2].Position = {0, 1, -1};
  vertices[3].Position = {0, 1, -1};
  vertices[4].Position = {0, 1, 1};
  vertices[5].Position = {1, 0, 0};
  ComPtr<ID3DXMesh> mesh = MakeMesh(vertices, {0, 1, 2, 3, 4, 5});
  ASSERT_EQ(D3DXComputeNormals(mesh.Get(), nullptr), D3D_OK);
  const auto* result = reinterpret_cast<const Vertex40*>(mesh->VertexData());
  const float half = std::sqrt(0.5f);
  // Face 0 has edges (1, 1, 1) and (1, 1, -1), whose cross product (-2, 2, 0) normalises to
  // (-0.707, 0.707, 0).
  EXPECT_NEAR(result[1].Normal.x, -half, 1e-5f);
  EXPECT_NEAR(result[1].Normal.y, half, 1e-5f);
  EXPECT_NEAR(result[4].Normal.x, half, 1e-5f);
  std::vector<DWORD> adjacency(6);
  // Epsilon 0 still joins the two ridges because their copies have identical positions.
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
  // Three entries per face, one per edge in index order; face 0's edge from vertex 1 to 2 and face
  // 1's edge from 3 to 4 are the ridge, and 0xFFFFFFFF marks an edge without a neighbour.
  EXPECT_EQ(adjacency, (std::vector<DWORD>{0xFFFFFFFF, 1, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
  ASSERT_EQ(D3DXComputeNormals(mesh.Get(), adjacency.data()), D3D_OK);
  // Adding (-2, 2, 0) and (2, 2, 0) gives (0, 4, 0), so the shared normal points straight up.
  EXPECT_NEAR(result[1].Normal.x, 0.0f, 1e-5f);
  EXPECT_NEAR(result[1].Normal.y, 1.0f, 1e-5f);
  EXPECT_NEAR(result[4].Normal.y, 1.0f, 1e-5f);
}

TEST_F(MeshTest, IntersectFindsTheNearestHitAndReportsMisses) {
  std::vector<Vertex40> vertices;
  std::vector<uint16_t> indices;
  CubeData(vertices, indices);
  ComPtr<ID3DXMesh> mesh = MakeMesh(vertices, indices);
  const D3DXVECTOR3 origin{0.25f, 0.5f, -5.0f};
  const D3DXVECTOR3 direction{0, 0, 2};  // not unit length: distances come in halves
  BOOL hit = FALSE;
  DWORD face = 99;
  float u = 0, v = 0, dist = 0;
  DWORD count = 0;
  ComPtr<ID3DXBuffer> all;
  ASSERT_EQ(D3DXIntersect(mesh.Get(), &origin, &direction, &hit, &face, &u, &v, &dist,
                          all.ReleaseAndGetAddressOf(), &count),
            D3D_OK);
  ASSERT_TRUE(hit);
  EXPECT_LT(face, 2u);  // the -z side
  // The ray reaches z = -1 when -5 + 2t = -1, so t = 2 in units of the direction's length.
  EXPECT_NEAR(dist, 2.0f, 1e-5f);
  // The ray enters through the -z side and leaves through +z, giving two hits in all.
  EXPECT_EQ(count, 2u);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->GetBufferSize(), 2 * sizeof(D3DXINTERSECTINFO));
  // The barycentric coordinates rebuild the hit point.
  const uint16_t* idx = mesh->IndexData();
  const D3DXVECTOR3& p0 = vertices[idx[face * 3]].Position;
  const D3DXVECTOR3& p1 = vertices[idx[face * 3 + 1]].Position;
  const D3DXVECTOR3& p2 = vertices[idx[face * 3 + 2]].Position;
  // The hit point is p0 + u (p1 - p0) + v (p2 - p0).
  EXPECT_NEAR(p0.x + u * (p1.x - p0.x) + v * (p2.x - p0.x), 0.25f, 1e-5f);
  EXPECT_NEAR(p0.y + u * (p1.y - p0.y) + v * (p2.y - p0.y), 0.5f, 1e-5f);

  const D3DXVECTOR3 away{0, 0, -1};
  // The list of all hits and its count may be null.
  ASSERT_EQ(D3DXIntersect(mesh.Get(), &origin, &away, &hit, &face, &u, &v, &dist, nullptr, nullptr), D3D_OK);
  EXPECT_FALSE(hit);
  const D3DXVECTOR3 beside{5, 0, -5};
  // Only the hit flag is asked for; every other output is null.
  ASSERT_EQ(D3DXIntersect(mesh.Get(), &beside, &direction, &hit, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr),
            D3D_OK);
  // x = 5 lies outside the cube's -1 to 1 span, so the ray misses.
  EXPECT_FALSE(hit);
}

TEST_F(MeshTest, BoundingBoxSpansAllVertices) {
  std::vector<Vertex40> vertices(3);
  vertices[0].Position = {1, -2, 3};
  vertices[1].Position = {-4, 5, 0};
  vertices[2].Position = {2, 0, -6};
  ComPtr<ID3DXMesh> mesh = MakeMesh(vertices, {0, 1, 2});
  D3DXVECTOR3 min, max;
  // Each component of min and max is taken separately, so neither corner need be a vertex.
  ASSERT_EQ(MeshBoundingBox(mesh.Get(), &min, &max), D3D_OK);
  EXPECT_EQ(min.x, -4.0f);
  EXPECT_EQ(min.y, -2.0f);
  EXPECT_EQ(min.z, -6.0f);
  EXPECT_EQ(max.x, 2.0f);
  EXPECT_EQ(max.y, 5.0f);
  EXPECT_EQ(max.z, 3.0f);
}

TEST_F(MeshTest, DrawSubsetDrawsTheFacesOfOneAttribute) {
  std::vector<Vertex40> vertices(6);
  // Faces are {0,1,2} with attribute 1, {3,4,5} with 0 and {1,2,3} with 1.
  ComPtr<ID3DXMesh> mesh = MakeMesh(vertices, {0, 1, 2, 3, 4, 5, 1, 2, 3}, {1, 0, 1});
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(7), D3D_OK);  // no such faces: nothing drawn
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  ASSERT_EQ(Window.Draws.size(), 1u);
  // Faces 0 and 2 go out in one batch; their indices span vertices 0 to 3, giving MinIndex 0 and
  // VertexRange 3 - 0 + 1 = 4.
  EXPECT_EQ(Window.Draws[0].Indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(Window.Draws[0].MinIndex, 0u);
  EXPECT_EQ(Window.Draws[0].VertexRange, 4u);
  EXPECT_EQ(Window.Draws[0].Stride, 40u);
  DWORD tableSize = 0;
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &tableSize), D3D_OK);
  // Attribute values 0 and 1 each get an entry.
  EXPECT_EQ(tableSize, 2u);

  // An index beyond the vertices is refused instead of read.
  void* data = nullptr;
  mesh->LockIndexBuffer(0, &data);
  // Index 40 lies past the six vertices.
  static_cast<uint16_t*>(data)[0] = 40;
  mesh->UnlockIndexBuffer();
  Device->BeginScene();
  EXPECT_EQ(mesh->DrawSubset(1), D3DERR_INVALIDCALL);
  Device->EndScene();
}

TEST_F(MeshTest, ClonesIntoAnotherVertexFormat) {
  std::vector<Vertex40> vertices(3);
  for (int i = 0; i < 3; ++i) {
    vertices[i].Position = {float(i), 1, 2};
    vertices[i].Normal = {0, 1, 0};
    vertices[i].U = 0.5f * i;
    vertices[i].V2 = 7;
  }
  ComPtr<ID3DXMesh> mesh = MakeMesh(vertices, {0, 1, 2}, {3});
  ComPtr<ID3DXMesh> clone;
  ASSERT_EQ(
      mesh->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_TEX1, nullptr, clone.ReleaseAndGetAddressOf()),
      D3D_OK);
  // Position 12 plus one coordinate pair 8 gives 20 bytes, five floats per vertex.
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 20u);
  const auto* cloned = reinterpret_cast<const float*>(clone->VertexData());
  EXPECT_EQ(cloned[5], 1.0f);      // second vertex x
  // Vertex 1 starts at float 5; x, y, z take floats 5 to 7 and u is float 8, 0.5 * 1.
  EXPECT_EQ(cloned[5 + 3], 0.5f);  // its u
  // Face attributes and indices carry over unchanged into the clone.
  EXPECT_EQ(clone->AttributeData()[0], 3u);
  EXPECT_EQ(clone->IndexData()[2], 2u);
}

}  // namespace

}  // namespace zarv::platform
