// D3DX meshes: an indexed triangle list in a flexible vertex format with 16-bit
// indices and one attribute (subset number) per face, and the D3DX operations on it:
// create, lock and unlock the vertex, index and attribute buffers (D3DLOCK_DISCARD is
// accepted and keeps the contents), draw one subset, clone into another vertex format,
// compute normals, adjacency, bounding box and ray intersection.
//
// Meshes need D3DFVF_XYZ positions; texture coordinates may have 1 to 4 dimensions.
// 32-bit indices (D3DXMESH_32BIT) are not offered, so a mesh holds at most 65535
// vertices. Loading and saving .x files is in d3dx_xfile.h.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/device/d3d9_device.h"
#include "platform/gfx/device/d3d9_vertex_format.h"

namespace zarv::platform {

UINT D3DXGetFVFVertexSize(DWORD fvf);

class ID3DXMesh : public D3DUnknown {
 public:
  // Draws the faces whose attribute is attribId with the device's current state.
  HRESULT DrawSubset(DWORD attribId);

  DWORD GetNumFaces() const { return FaceCount; }
  DWORD GetNumVertices() const { return VertexCount; }
  DWORD GetFVF() const { return Fvf; }
  DWORD GetNumBytesPerVertex() const { return Layout.Size; }
  DWORD GetOptions() const { return Options; }
  HRESULT GetDevice(IDirect3DDevice9** device) const;
  // Add a reference to the buffer handed out.
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) const;
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) const;

  HRESULT LockVertexBuffer(DWORD flags, void** data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(DWORD flags, void** data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data);
  HRESULT UnlockAttributeBuffer();
  // One range per attribute value in use, in ascending order, with the faces and
  // vertices it spans (faces of one attribute need not be contiguous here; FaceStart is
  // the first of them and FaceCount their number).
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize);

  // A copy in another vertex format: parts present in both are copied, texture
  // coordinate sets by number (dimensions cut or padded with 0), other parts are zero.
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** cloneMesh) const;
  // Three entries per face: the face across each edge (v0-v1, v1-v2, v2-v0), or
  // 0xFFFFFFFF. Vertices closer than epsilon in every coordinate count as one point.
  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) const;

  // Direct access for D3DX functions and tests.
  const FvfLayout& VertexLayout() const { return Layout; }
  const uint8_t* VertexData() const { return Vertices->Data(); }
  const uint16_t* IndexData() const { return reinterpret_cast<const uint16_t*>(Indices->Data()); }
  const DWORD* AttributeData() const { return Attributes.data(); }

 private:
  friend HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                                   IDirect3DDevice9* device, ID3DXMesh** mesh);
  ID3DXMesh() = default;
  ~ID3DXMesh() override = default;

  // A subset's indices are a range of SubsetIndices, so that one array (and one GPU
  // buffer) serves every subset of the mesh.
  struct Subset {
    UINT First = 0;
    UINT Count = 0;
    UINT MinIndex = 0;
    UINT MaxIndex = 0;
    bool Valid = true;  // every index names an existing vertex
  };
  void RebuildSubsetsIfStale();
  TriangleSource VertexSource() const;
  TriangleSource SubsetIndexSource() const;

  ComPtr<IDirect3DDevice9> Device;
  ComPtr<IDirect3DVertexBuffer9> Vertices;
  ComPtr<IDirect3DIndexBuffer9> Indices;
  std::vector<DWORD> Attributes;
  int AttributeLocks = 0;
  uint64_t AttributeRevision = 1;
  DWORD FaceCount = 0;
  DWORD VertexCount = 0;
  DWORD Options = 0;
  DWORD Fvf = 0;
  FvfLayout Layout;
  std::map<DWORD, Subset> Subsets;
  std::vector<uint16_t> SubsetIndices;
  uint64_t SubsetBuilds = 0;  // advances with every rebuild of SubsetIndices
  uint64_t SubsetIndexRevision = 0;
  uint64_t SubsetAttributeRevision = 0;
};

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                          IDirect3DDevice9* device, ID3DXMesh** mesh);

// Vertex normals from the faces around each vertex, weighted by the face angle at the
// vertex. With adjacency, vertices at the same position share one normal.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);

// The nearest face hit by the ray (both sides count): face index, barycentric u
// (weight of the face's second vertex) and v (third vertex), and the distance in units
// of rayDir's length. allHits, when asked for, lists every hit in face order.
HRESULT D3DXIntersect(ID3DXMesh* mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, BOOL* hit,
                      DWORD* faceIndex, float* u, float* v, float* dist, ID3DXBuffer** allHits,
                      DWORD* countOfHits);

// The engine's bounding-box helper, kept here beside the mesh it reads so that the
// engine's geometry code needs no mesh type: locks the vertex buffer read-only, computes the axis-aligned
// bounds of all vertices with D3DXComputeBoundingBox at the mesh's vertex stride, unlocks, and returns the
// first failing result (nothing is computed when the lock fails).
HRESULT MeshBoundingBox(ID3DXMesh* mesh, D3DXVECTOR3* min, D3DXVECTOR3* max);

// DirectX .x files (d3dx_xfile_load.cpp, d3dx_xfile_save.cpp).
//
// Loading reads text, binary and compressed files through Assimp: every mesh of the
// file, with its frame transforms applied, merged into one mesh in the file's own
// left-handed space; XYZ | NORMAL | TEX1 vertices (TEX2 when a text file's meshes
// carry a second coordinate set in a DeclData block), 16-bit indices, the material
// number of each face as its attribute. Materials are the file's material definitions
// that faces use, in definition order (a material referenced by name several times is
// one material), each with its colours, power and
// texture file name; a file without materials gets one grey default material. The
// adjacency buffer holds three DWORDs per face, the effect-instance buffer one empty
// record per material. Files whose meshes need more than 65535 vertices are refused.
HRESULT D3DXLoadMeshFromXA(LPCSTR filename, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh);
HRESULT D3DXLoadMeshFromXInMemory(const void* memory, DWORD sizeOfMemory, DWORD options,
                                  IDirect3DDevice9* device, ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                  ID3DXBuffer** effectInstances, DWORD* numMaterials, ID3DXMesh** mesh);

// Saving writes the DirectX text format (D3DXF_FILEFORMAT_TEXT only): header, the mesh
// with positions and faces, its normals, first texture coordinates, material list and,
// for a second coordinate set, a DeclData block. Numbers are written with '.' and six
// decimals. Without materials, one plain white material per attribute value in use is
// written so that every face has one.
HRESULT D3DXSaveMeshToXA(LPCSTR filename, ID3DXMesh* mesh, const DWORD* adjacency,
                         const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE* effectInstances,
                         DWORD numMaterials, DWORD format);
// The text D3DXSaveMeshToXA writes.
HRESULT WriteMeshAsXText(ID3DXMesh* mesh, const D3DXMATERIAL* materials, DWORD numMaterials,
                         std::string* text);

}  // namespace zarv::platform
