/*
 * Implements D3DX meshes on top of the device's vertex and index buffers. D3DXCreateMeshFVF checks
 * the counts and the vertex format, then creates both buffers and a per-face attribute array; the
 * ID3DXMesh methods lock, draw, clone and query them. Drawing goes through a cached index array
 * grouped by attribute. RebuildSubsetsIfStale regroups it whenever the index buffer's revision or
 * the attribute revision has moved since the last build. Adjacency, normals and ray tests read
 * positions straight from the vertex bytes at the layout's Position offset, and failures record
 * their text through SetD3DXLastErrorText.
 */
#include "platform/gfx/d3dx/d3dx_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/gfx/d3dx/d3dx_texture.h"

namespace zarv::platform {

namespace {

// Largest vertex count a 16-bit index can address; D3DXCreateMeshFVF refuses anything above it.
constexpr UINT MaxVertices16 = 0xFFFF;
// Face cap; a larger request is reported as E_OUTOFMEMORY rather than as an invalid call.
constexpr DWORD MaxFaces = 1u << 24;

// Records the text for D3DXLastErrorText and hands hr back, so a caller can write return Fail(...)
// in one step.
HRESULT Fail(HRESULT hr, const char* text) {
  SetD3DXLastErrorText(text);
  return hr;
}

// memcpy reads the three floats without needing the vertex bytes to be aligned for D3DXVECTOR3.
D3DXVECTOR3 ReadVector(const uint8_t* vertex, int offset) {
  D3DXVECTOR3 v;
  std::memcpy(&v, vertex + offset, sizeof v);
  return v;
}

void WriteVector(uint8_t* vertex, int offset, const D3DXVECTOR3& v) {
  std::memcpy(vertex + offset, &v, sizeof v);
}

// Position-equality classes: each vertex maps to the first vertex with the same
// (quantised) position.
std::vector<DWORD> PointRepresentatives(const ID3DXMesh& mesh, float epsilon) {
  // The result is indexed by vertex, and no entry is larger than its own index, because the first
  // vertex seen for a key keeps it. With epsilon > 0 each coordinate is rounded to the nearest
  // multiple of epsilon: with epsilon 0.1, x = 0.26 gives floor(2.6 + 0.5) = 3 and x = 0.33 gives
  // floor(3.3 + 0.5) = 3, so both share a key.
  const FvfLayout& layout = mesh.VertexLayout();
  std::vector<DWORD> reps(mesh.GetNumVertices());
  struct KeyHash {
    size_t operator()(const std::array<int64_t, 3>& k) const {
      // Mixes the three quantised coordinates into one hash; the map still compares whole keys, so
      // a collision costs only time.
      return std::hash<int64_t>()(k[0] * 73856093 ^ k[1] * 19349663 ^ k[2] * 83492791);
    }
  };
  std::unordered_map<std::array<int64_t, 3>, DWORD, KeyHash> first;
  for (DWORD i = 0; i < reps.size(); ++i) {
    const D3DXVECTOR3 p =
        ReadVector(mesh.VertexData() + static_cast<size_t>(i) * layout.Size, layout.Position);
    std::array<int64_t, 3> key;
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      if (epsilon > 0) {
        key[k] = static_cast<int64_t>(std::floor(c[k] / epsilon + 0.5f));
      } else {
        // With epsilon 0 or below, the key is the float's exact bit pattern, so only bit-identical
        // coordinates share a class.
        uint32_t bits;
        const float value = c[k] == 0.0f ? 0.0f : c[k];  // -0 and +0 are one point
        std::memcpy(&bits, &value, 4);
        key[k] = bits;
      }
    }
    // try_emplace inserts i only for a new key; for a known key it returns the earlier vertex,
    // which becomes this vertex's representative.
    reps[i] = first.try_emplace(key, i).first->second;
  }
  return reps;
}

// Angle in radians, 0 when either vector has zero length; clamping keeps a cosine rounded just
// past ±1 from turning acos into NaN.
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float lengths = D3DXVec3Length(&a) * D3DXVec3Length(&b);
  if (lengths <= 0) return 0;
  return std::acos(std::clamp(D3DXVec3Dot(&a, &b) / lengths, -1.0f, 1.0f));
}

// A negative offset marks a part that a layout lacks, so bytes are copied only when both vertex
// formats have the part; otherwise the target bytes are left untouched.
void CopyPart(const uint8_t* from, int fromOffset, uint8_t* to, int toOffset, size_t bytes) {
  if (fromOffset >= 0 && toOffset >= 0) std::memcpy(to + toOffset, from + fromOffset, bytes);
}

}  // namespace

// Returns 0 for a format that DescribeFvf rejects.
UINT D3DXGetFVFVertexSize(DWORD fvf) {
  FvfLayout layout;
  return DescribeFvf(fvf, &layout) ? layout.Size : 0;
}

// *mesh is cleared right after the output check, so every later failure leaves the caller a null
// pointer.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                          IDirect3DDevice9* device, ID3DXMesh** mesh) {
  if (!mesh) return Fail(D3DERR_INVALIDCALL, "D3DXCreateMeshFVF: no output");
  *mesh = nullptr;
  if (!device) return Fail(D3DERR_INVALIDCALL, "D3DXCreateMeshFVF: no device");
  if (numFaces == 0 || numVertices == 0) return Fail(D3DERR_INVALIDCALL, "D3DXCreateMeshFVF: empty mesh");
  if (options & D3DXMESH_32BIT)
    return Fail(D3DERR_INVALIDCALL, "D3DXCreateMeshFVF: 32-bit indices unsupported");
  if (numVertices > MaxVertices16) return Fail(D3DERR_INVALIDCALL, "D3DXCreateMeshFVF: too many vertices");
  if (numFaces > MaxFaces) return Fail(E_OUTOFMEMORY, "D3DXCreateMeshFVF: too many faces");
  FvfLayout layout;
  if (!DescribeFvf(fvf, &layout) || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) {
    return Fail(D3DERR_INVALIDCALL, "D3DXCreateMeshFVF: unsupported vertex format");
  }
  // Without D3DXMESH_SYSTEMMEM both buffers go in the managed pool.
  const D3DPOOL pool = (options & D3DXMESH_SYSTEMMEM) ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
  ComPtr<ID3DXMesh> created(new ID3DXMesh());
  HRESULT hr = device->CreateVertexBuffer(numVertices * layout.Size, 0, fvf, pool,
                                          created->Vertices.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return Fail(hr, "D3DXCreateMeshFVF: vertex buffer");
  // Three 2-byte indices per face.
  hr = device->CreateIndexBuffer(numFaces * 3 * 2, 0, D3DFMT_INDEX16, pool,
                                 created->Indices.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return Fail(hr, "D3DXCreateMeshFVF: index buffer");
  // The mesh holds its own reference to the device for as long as it lives.
  created->Device = ComPtr<IDirect3DDevice9>::Copy(device);
  // Every face starts in subset 0.
  created->Attributes.assign(numFaces, 0);
  created->FaceCount = numFaces;
  created->VertexCount = numVertices;
  created->Options = options;
  created->Fvf = fvf;
  created->Layout = layout;
  *mesh = created.Detach();
  return D3D_OK;
}

// The device is handed out with an added reference that the caller must release.
HRESULT ID3DXMesh::GetDevice(IDirect3DDevice9** device) const {
  if (!device) return D3DERR_INVALIDCALL;
  *device = Device.Get();
  (*device)->AddRef();
  return D3D_OK;
}

HRESULT ID3DXMesh::GetVertexBuffer(IDirect3DVertexBuffer9** buffer) const {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = Vertices.Get();
  (*buffer)->AddRef();
  return D3D_OK;
}

HRESULT ID3DXMesh::GetIndexBuffer(IDirect3DIndexBuffer9** buffer) const {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = Indices.Get();
  (*buffer)->AddRef();
  return D3D_OK;
}

// Offset and size 0 lock the whole buffer; the flags go straight to the buffer.
HRESULT ID3DXMesh::LockVertexBuffer(DWORD flags, void** data) {
  return Vertices->Lock(0, 0, data, flags);
}
HRESULT ID3DXMesh::UnlockVertexBuffer() {
  return Vertices->Unlock();
}
HRESULT ID3DXMesh::LockIndexBuffer(DWORD flags, void** data) {
  return Indices->Lock(0, 0, data, flags);
}
HRESULT ID3DXMesh::UnlockIndexBuffer() {
  return Indices->Unlock();
}

// The attribute array lives inside the mesh, so the lock returns its storage directly. Each lock
// without D3DLOCK_READONLY bumps AttributeRevision, which tells RebuildSubsetsIfStale to regroup,
// so a caller that writes must lock without that flag.
HRESULT ID3DXMesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = Attributes.data();
  ++AttributeLocks;
  if ((flags & D3DLOCK_READONLY) == 0) ++AttributeRevision;
  return D3D_OK;
}

// This only tracks nesting; an unlock with no lock outstanding fails.
HRESULT ID3DXMesh::UnlockAttributeBuffer() {
  if (AttributeLocks == 0) return D3DERR_INVALIDCALL;
  --AttributeLocks;
  return D3D_OK;
}

// Lays the indices out as one contiguous run per attribute, in ascending attribute order because
// Subsets is a std::map. The first pass counts three indices per face. The second pass gives each
// subset its start and resets Count, so the third pass can use Count as a write cursor. Example:
// attributes {1,0,1} give subset 0 First 0 with 3 indices and subset 1 First 3 with 6.
void ID3DXMesh::RebuildSubsetsIfStale() {
  // Skips the work when neither source has changed. The first call always rebuilds, because
  // SubsetAttributeRevision starts at 0 and AttributeRevision at 1.
  if (SubsetIndexRevision == Indices->Revision() && SubsetAttributeRevision == AttributeRevision) return;
  // Clearing also resets each subset's Valid flag to true for the new build.
  Subsets.clear();
  for (DWORD face = 0; face < FaceCount; ++face) Subsets[Attributes[face]].Count += 3;
  UINT next = 0;
  for (auto& [attribute, subset] : Subsets) {
    subset.First = next;
    next += subset.Count;
    subset.Count = 0;
  }
  SubsetIndices.resize(next);
  const uint16_t* indices = IndexData();
  for (DWORD face = 0; face < FaceCount; ++face) {
    Subset& subset = Subsets[Attributes[face]];
    for (int corner = 0; corner < 3; ++corner) {
      const uint16_t index = indices[face * 3 + corner];
      // The subset's first index seeds both bounds.
      if (subset.Count == 0) subset.MinIndex = subset.MaxIndex = index;
      subset.MinIndex = std::min<UINT>(subset.MinIndex, index);
      subset.MaxIndex = std::max<UINT>(subset.MaxIndex, index);
      // A single index past the vertex count marks the whole subset unusable, and DrawSubset then
      // refuses it.
      if (index >= VertexCount) subset.Valid = false;
      SubsetIndices[subset.First + subset.Count++] = index;
    }
  }
  // SubsetBuilds changes on every rebuild and serves as the revision for SubsetIndexSource.
  ++SubsetBuilds;
  SubsetIndexRevision = Indices->Revision();
  SubsetAttributeRevision = AttributeRevision;
}

// A mesh made without the dynamic options is expected to change rarely: the backend may
// keep its arrays on the GPU until the next lock that writes.
TriangleSource ID3DXMesh::VertexSource() const {
  // Dynamic vertex buffers get an empty source. Otherwise the buffer's id and revision let the
  // backend tell when its copy is out of date.
  if (Options & D3DXMESH_VB_DYNAMIC) return {};
  return {Vertices->ResourceId(), Vertices->Revision(), Vertices->Data(), Vertices->SizeInBytes()};
}

TriangleSource ID3DXMesh::SubsetIndexSource() const {
  // The revision is SubsetBuilds because the bytes handed over are SubsetIndices, which change
  // only on a rebuild.
  if (Options & D3DXMESH_IB_DYNAMIC) return {};
  // The subset array is derived from the index buffer, so it goes with that resource.
  return {Indices->ResourceId(), SubsetBuilds, reinterpret_cast<const uint8_t*>(SubsetIndices.data()),
          static_cast<UINT>(SubsetIndices.size() * sizeof(uint16_t))};
}

// Rebuilds first, so edits made through any writing lock are drawn. An attribute with no faces
// draws nothing and still succeeds. The batch spans the subset's run of SubsetIndices and only its
// vertex range: indices from 4 to 9 give MinIndex 4 and VertexRange 6.
HRESULT ID3DXMesh::DrawSubset(DWORD attribId) {
  RebuildSubsetsIfStale();
  auto found = Subsets.find(attribId);
  if (found == Subsets.end()) return D3D_OK;
  const Subset& subset = found->second;
  if (!subset.Valid) return Fail(D3DERR_INVALIDCALL, "DrawSubset: index beyond the vertex buffer");
  TriangleBatch batch;
  batch.Vertices = Vertices->Data();
  batch.VertexStride = Layout.Size;
  batch.Fvf = Fvf;
  batch.MinIndex = subset.MinIndex;
  batch.VertexRange = subset.MaxIndex - subset.MinIndex + 1;
  batch.Indices = SubsetIndices.data() + subset.First;
  batch.IndexCount = subset.Count;
  batch.VertexStore = VertexSource();
  batch.IndexStore = SubsetIndexSource();
  return Device->DrawTriangles(batch);
}

// Two-call pattern: with table null, *tableSize receives the subset count. Otherwise at most
// *tableSize entries are filled in ascending attribute order, and *tableSize is set to the number
// written.
HRESULT ID3DXMesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) {
  if (!tableSize) return D3DERR_INVALIDCALL;
  RebuildSubsetsIfStale();
  if (!table) {
    *tableSize = static_cast<DWORD>(Subsets.size());
    return D3D_OK;
  }
  DWORD written = 0;
  for (const auto& [attribute, subset] : Subsets) {
    if (written == *tableSize) break;
    D3DXATTRIBUTERANGE& range = table[written++];
    range.AttribId = attribute;
    range.FaceCount = subset.Count / 3;
    // Linear search over Attributes for the first face that carries this attribute.
    range.FaceStart =
        static_cast<DWORD>(std::find(Attributes.begin(), Attributes.end(), attribute) - Attributes.begin());
    range.VertexStart = subset.MinIndex;
    range.VertexCount = subset.MaxIndex - subset.MinIndex + 1;
  }
  *tableSize = written;
  return D3D_OK;
}

// The clone has the same face and vertex counts and uses this mesh's device when none is given;
// D3DXCreateMeshFVF's checks apply to the new options and format. Texture sets copy the smaller of
// the two dimensions at 4 bytes each, so a 2D set copied into a 3D one writes 8 bytes.
HRESULT ID3DXMesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device,
                                ID3DXMesh** cloneMesh) const {
  if (!cloneMesh) return D3DERR_INVALIDCALL;
  ComPtr<ID3DXMesh> clone;
  HRESULT hr = D3DXCreateMeshFVF(FaceCount, VertexCount, options, fvf, device ? device : Device.Get(),
                                 clone.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const FvfLayout& to = clone->Layout;
  // Writes straight into the new buffer's storage without a lock.
  uint8_t* out = clone->Vertices->MutableData();
  for (DWORD i = 0; i < VertexCount; ++i) {
    const uint8_t* source = VertexData() + static_cast<size_t>(i) * Layout.Size;
    uint8_t* target = out + static_cast<size_t>(i) * to.Size;
    CopyPart(source, Layout.Position, target, to.Position, 12);
    CopyPart(source, Layout.Normal, target, to.Normal, 12);
    CopyPart(source, Layout.Diffuse, target, to.Diffuse, 4);
    CopyPart(source, Layout.Specular, target, to.Specular, 4);
    for (UINT t = 0; t < std::min(Layout.TexCount, to.TexCount); ++t) {
      CopyPart(source, Layout.TexCoord[t], target, to.TexCoord[t],
               4 * std::min(Layout.TexDimensions[t], to.TexDimensions[t]));
    }
  }
  // Both index buffers are 16-bit and the same size, so they copy byte for byte.
  std::memcpy(clone->Indices->MutableData(), Indices->Data(), Indices->SizeInBytes());
  clone->Attributes = Attributes;
  *cloneMesh = clone.Detach();
  return D3D_OK;
}

// adjacency must hold 3 × face count DWORDs. Edges are compared by point representative, so
// separate vertices at one position still join faces. A directed edge a→b waits in edgeOwner until
// a face brings b→a; the two then point at each other and the edge leaves the map. Example: for
// faces (0,1,2) and (2,1,3), edge 1→2 of face 0 meets edge 2→1 of face 1, giving adjacency[1] = 1
// and adjacency[3] = 0.
HRESULT ID3DXMesh::GenerateAdjacency(float epsilon, DWORD* adjacency) const {
  if (!adjacency) return D3DERR_INVALIDCALL;
  const std::vector<DWORD> reps = PointRepresentatives(*this, epsilon);
  auto edgeKey = [](DWORD a, DWORD b) { return (static_cast<uint64_t>(a) << 32) | b; };
  std::unordered_map<uint64_t, DWORD> edgeOwner;  // directed edge -> face * 3 + edge
  const uint16_t* indices = IndexData();
  auto repOf = [&](DWORD face, int corner) {
    const uint16_t index = indices[face * 3 + corner];
    // An index past the vertex array maps near the top of the DWORD range, a different value for
    // each index. It never equals a real representative, which is at most 65534.
    return index < reps.size() ? reps[index] : 0xFFFFFFFFu - index;
  };
  // Every edge starts with no neighbour.
  std::fill(adjacency, adjacency + FaceCount * 3, 0xFFFFFFFFu);
  for (DWORD face = 0; face < FaceCount; ++face) {
    for (int edge = 0; edge < 3; ++edge) {
      const DWORD a = repOf(face, edge);
      const DWORD b = repOf(face, (edge + 1) % 3);
      // An edge whose two ends share one position joins no face.
      if (a == b) continue;
      auto opposite = edgeOwner.find(edgeKey(b, a));
      if (opposite != edgeOwner.end() && adjacency[opposite->second] == 0xFFFFFFFFu) {
        adjacency[face * 3 + edge] = opposite->second / 3;
        adjacency[opposite->second] = face;
        edgeOwner.erase(opposite);
      } else {
        // emplace keeps the first face when the same directed edge comes again.
        edgeOwner.emplace(edgeKey(a, b), face * 3 + edge);
      }
    }
  }
  return D3D_OK;
}

// Sums are kept per representative. With adjacency non-null, vertices with bit-identical positions
// share one sum; only the pointer is tested, never the contents. Without it, each vertex keeps its
// own sum. Each face adds its unit normal scaled by its angle at the corner, so a 90° corner adds
// π/2 times the normal and a 45° corner π/4. The buffer stays locked for writing until the final
// unlock.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency) {
  if (!mesh) return Fail(D3DERR_INVALIDCALL, "D3DXComputeNormals: no mesh");
  const FvfLayout layout = mesh->VertexLayout();
  // There must be a normal slot to write into; a negative offset means the format has none.
  if (layout.Normal < 0) return Fail(D3DERR_INVALIDCALL, "D3DXComputeNormals: the mesh has no normals");
  uint8_t* vertices = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices));
  if (FAILED(hr)) return hr;
  const DWORD vertexCount = mesh->GetNumVertices();
  std::vector<DWORD> reps(vertexCount);
  if (adjacency) {
    reps = PointRepresentatives(*mesh, 0.0f);
  } else {
    for (DWORD i = 0; i < vertexCount; ++i) reps[i] = i;
  }
  std::vector<D3DXVECTOR3> sums(vertexCount);
  const uint16_t* indices = mesh->IndexData();
  auto position = [&](uint16_t index) {
    return ReadVector(vertices + static_cast<size_t>(index) * layout.Size, layout.Position);
  };
  for (DWORD face = 0; face < mesh->GetNumFaces(); ++face) {
    const uint16_t corner[3] = {indices[face * 3], indices[face * 3 + 1], indices[face * 3 + 2]};
    // A face with any out-of-range index adds nothing.
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
    const D3DXVECTOR3 p[3] = {position(corner[0]), position(corner[1]), position(corner[2])};
    D3DXVECTOR3 e1, e2, normal;
    D3DXVec3Subtract(&e1, &p[1], &p[0]);
    D3DXVec3Subtract(&e2, &p[2], &p[0]);
    // (p1 − p0) × (p2 − p0) points along the side given by the corners' winding order.
    D3DXVec3Cross(&normal, &e1, &e2);
    D3DXVec3Normalize(&normal, &normal);
    for (int k = 0; k < 3; ++k) {
      D3DXVECTOR3 toNext, toPrevious;
      D3DXVec3Subtract(&toNext, &p[(k + 1) % 3], &p[k]);
      D3DXVec3Subtract(&toPrevious, &p[(k + 2) % 3], &p[k]);
      D3DXVECTOR3 weighted;
      D3DXVec3Scale(&weighted, &normal, AngleBetween(toNext, toPrevious));
      D3DXVec3Add(&sums[reps[corner[k]]], &sums[reps[corner[k]]], &weighted);
    }
  }
  for (DWORD i = 0; i < vertexCount; ++i) {
    D3DXVECTOR3 normal;
    // Each vertex takes the normalised sum of its class, so every member of a class gets the same
    // normal.
    D3DXVec3Normalize(&normal, &sums[reps[i]]);
    WriteVector(vertices + static_cast<size_t>(i) * layout.Size, layout.Normal, normal);
  }
  return mesh->UnlockVertexBuffer();
}

// Each face with in-range indices is tested with D3DXIntersectTri, and hits behind the origin
// (negative Dist) are dropped. Hits are collected only when allHits or countOfHits asks for them.
// The nearest hit is the smallest Dist; on a tie the earlier face wins because the comparison is
// strict. faceIndex, u, v and dist are written only on a hit.
HRESULT D3DXIntersect(ID3DXMesh* mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, BOOL* hit,
                      DWORD* faceIndex, float* u, float* v, float* dist, ID3DXBuffer** allHits,
                      DWORD* countOfHits) {
  if (!mesh || !rayPos || !rayDir || !hit) return Fail(D3DERR_INVALIDCALL, "D3DXIntersect: missing argument");
  const FvfLayout& layout = mesh->VertexLayout();
  const uint8_t* vertices = mesh->VertexData();
  const uint16_t* indices = mesh->IndexData();
  const DWORD vertexCount = mesh->GetNumVertices();
  std::vector<D3DXINTERSECTINFO> hits;
  D3DXINTERSECTINFO nearest;
  bool found = false;
  for (DWORD face = 0; face < mesh->GetNumFaces(); ++face) {
    const uint16_t corner[3] = {indices[face * 3], indices[face * 3 + 1], indices[face * 3 + 2]};
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
    D3DXVECTOR3 p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = ReadVector(vertices + static_cast<size_t>(corner[k]) * layout.Size, layout.Position);
    D3DXINTERSECTINFO info;
    info.FaceIndex = face;
    if (!D3DXIntersectTri(&p[0], &p[1], &p[2], rayPos, rayDir, &info.U, &info.V, &info.Dist)) continue;
    if (info.Dist < 0) continue;
    if (allHits || countOfHits) hits.push_back(info);
    if (!found || info.Dist < nearest.Dist) {
      nearest = info;
      found = true;
    }
  }
  *hit = found ? TRUE : FALSE;
  if (found) {
    if (faceIndex) *faceIndex = nearest.FaceIndex;
    if (u) *u = nearest.U;
    if (v) *v = nearest.V;
    if (dist) *dist = nearest.Dist;
  }
  if (countOfHits) *countOfHits = static_cast<DWORD>(hits.size());
  if (allHits) {
    *allHits = nullptr;
    // With no hits, *allHits stays null instead of pointing to an empty buffer.
    if (!hits.empty()) {
      D3DXCreateBuffer(static_cast<DWORD>(hits.size() * sizeof(D3DXINTERSECTINFO)), allHits);
      std::memcpy((*allHits)->GetBufferPointer(), hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO));
    }
  }
  return D3D_OK;
}

HRESULT MeshBoundingBox(ID3DXMesh* mesh, D3DXVECTOR3* min, D3DXVECTOR3* max) {
  if (!mesh) return D3DERR_INVALIDCALL;
  void* vertices = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  if (FAILED(hr)) return hr;
  hr = D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(vertices), mesh->GetNumVertices(),
                              mesh->GetNumBytesPerVertex(), min, max);
  // Unlocks even after a failed computation, so the buffer is never left locked.
  const HRESULT unlock = mesh->UnlockVertexBuffer();
  return FAILED(hr) ? hr : unlock;
}

}  // namespace zarv::platform
