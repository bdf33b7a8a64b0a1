/*
 * Cleans and combines converted meshes by welding duplicate vertices, dropping materials no
 * triangle uses, and merging several meshes into one. Welding and dropping both compact their list
 * in place while filling a newIndex table from old to new positions. They then rewrite every
 * reference through RenumberIndex, which also keeps negative and out-of-range references invalid.
 * Merging instead appends mesh after mesh and shifts each triangle's references by the counts
 * already merged, capped by AddClamped.
 */
#include "engine/meshformats/mesh_operations.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/meshformats/z3d_file.h"

namespace zarv::engine {

namespace {

// Such a vertex is kept as its own entry, because EqualVertices can never match it.
bool HasNaN(const TX2Z3D_Vertex& v) {
  return std::isnan(v.Position.x) || std::isnan(v.Position.y) || std::isnan(v.Position.z) ||
         std::isnan(v.Normal.x) || std::isnan(v.Normal.y) || std::isnan(v.Normal.z) ||
         std::isnan(v.TexCoord.x) || std::isnan(v.TexCoord.y);
}

// Equal in all eight values as floats compare: 0 equals -0, NaN equals nothing.
bool EqualVertices(const TX2Z3D_Vertex& a, const TX2Z3D_Vertex& b) {
  return a.Position.x == b.Position.x && a.Position.y == b.Position.y && a.Position.z == b.Position.z &&
         a.Normal.x == b.Normal.x && a.Normal.y == b.Normal.y && a.Normal.z == b.Normal.z &&
         a.TexCoord.x == b.TexCoord.x && a.TexCoord.y == b.TexCoord.y;
}

// Bits with -0 folded onto 0, so that equal floats hash alike.
uint32_t ComparableBits(float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  // Without folding, 0 and -0 would compare equal yet land in different slots and never be welded.
  return bits == 0x80000000u ? 0u : bits;
}

uint64_t PairOf(float low, float high) {
  // Packs the two bit patterns into one 64-bit word, with the first value in the low half.
  return ComparableBits(low) | (uint64_t{ComparableBits(high)} << 32);
}

// Four independent products, mixed at the end: the multiplications overlap instead of
// waiting on each other, as they did value after value. (Only which slot a vertex
// probes depends on the hash, never the welded result.)
uint64_t HashOf(const TX2Z3D_Vertex& v) {
  const uint64_t a = PairOf(v.Position.x, v.Position.y) * 0x9E3779B97F4A7C15ull;
  const uint64_t b = PairOf(v.Position.z, v.Normal.x) * 0xC2B2AE3D27D4EB4Full;
  const uint64_t c = PairOf(v.Normal.y, v.Normal.z) * 0x165667B19E3779F9ull;
  const uint64_t d = PairOf(v.TexCoord.x, v.TexCoord.y) * 0xFF51AFD7ED558CCDull;
  uint64_t hash = std::rotl(a, 17) ^ std::rotl(b, 31) ^ std::rotl(c, 47) ^ d;
  // The final shift, multiply and shift mix high bits down, since the slot uses only the low bits
  // of the hash.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return hash;
}

// Where an old index ends up when `newIndex` maps the indices of the old list and
// `removed` entries were taken out of it.
int64_t RenumberIndex(int64_t index, const std::vector<int32_t>& newIndex, int64_t removed) {
  if (index < 0) return index;
  if (index < static_cast<int64_t>(newIndex.size())) return newIndex[index];
  // Example: with 10 old vertices, 3 removed and a table of size 10, index 12 becomes 9. That is
  // still beyond the 7 kept.
  return index - removed;
}

// Out-of-range indices stay out of range instead of wrapping into valid ones.
int32_t AddClamped(int32_t index, int32_t offset) {
  if (index < 0) return index;
  int64_t sum = static_cast<int64_t>(index) + offset;
  // Example: index 2147483000 plus offset 1000 exceeds the int32 range and is held at 2147483647.
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void WeldIdenticalVertices(TX2Z3D_Mesh& mesh) {
  const size_t count = mesh.Vertices.size();
  // Fewer than two vertices cannot contain a duplicate.
  if (count < 2) return;
  std::vector<int32_t> newIndex(count);
  // Open addressing; each slot holds 1 + the kept index of a vertex, 0 when empty.
  size_t capacity = std::bit_ceil(count * 2);
  std::vector<int32_t> slots(capacity, 0);
  int32_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    // Copied by value because kept may equal i, and the write below lands on this same element.
    const TX2Z3D_Vertex vertex = mesh.Vertices[i];
    if (HasNaN(vertex)) {  // equals nothing, not even itself
      newIndex[i] = kept;
      // kept never exceeds i, so compacting in place only overwrites entries already read.
      mesh.Vertices[kept++] = vertex;
      continue;
    }
    size_t slot = HashOf(vertex) & (capacity - 1);
    // Linear probing compares against the compacted vertex the slot points to. A match or an empty
    // slot ends the search.
    while (slots[slot] != 0 && !EqualVertices(mesh.Vertices[slots[slot] - 1], vertex))
      slot = (slot + 1) & (capacity - 1);
    if (slots[slot] != 0) {
      // Trace: vertices A, B, A give newIndex 0, 1, 0 and kept 2.
      newIndex[i] = slots[slot] - 1;
      continue;
    }
    slots[slot] = kept + 1;
    newIndex[i] = kept;
    mesh.Vertices[kept++] = vertex;
  }
  const int64_t removed = static_cast<int64_t>(count) - kept;
  mesh.Vertices.resize(kept);
  // Nothing was welded, so no reference needs rewriting.
  if (removed == 0) return;
  for (TX2Z3D_Triangle& triangle : mesh.Triangles)
    for (int32_t& index : triangle.Indices)
      index = static_cast<int32_t>(RenumberIndex(index, newIndex, removed));
  for (TX2Z3D_Weights& bone : mesh.Bones)
    for (uint16_t& index : bone.VertexIndices)
      index = static_cast<uint16_t>(RenumberIndex(index, newIndex, removed));
}

void DropUnusedMaterials(TX2Z3D_Mesh& mesh) {
  const size_t count = mesh.Materials.size();
  std::vector<bool> used(count, false);
  // Out-of-range material indices mark nothing.
  for (const TX2Z3D_Triangle& triangle : mesh.Triangles)
    if (triangle.MaterialIndex >= 0 && static_cast<size_t>(triangle.MaterialIndex) < count)
      used[triangle.MaterialIndex] = true;
  std::vector<int32_t> newIndex(count);
  int32_t kept = 0;
  for (size_t m = 0; m < count; ++m) {
    // Set before the check, so an unused material maps to the next kept slot, and no valid
    // triangle reference points at it. Example: three materials with only 0 and 2 used give
    // newIndex 0, 1, 1, so a triangle on material 2 moves to 1.
    newIndex[m] = kept;
    if (!used[m]) continue;
    // The check keeps a material from being moved onto itself.
    if (static_cast<size_t>(kept) != m) mesh.Materials[kept] = std::move(mesh.Materials[m]);
    ++kept;
  }
  const int64_t removed = static_cast<int64_t>(count) - kept;
  mesh.Materials.resize(kept);
  if (removed == 0) return;
  for (TX2Z3D_Triangle& triangle : mesh.Triangles)
    triangle.MaterialIndex = static_cast<int32_t>(RenumberIndex(triangle.MaterialIndex, newIndex, removed));
}

bool MergeMeshes(const std::vector<std::unique_ptr<TX2Z3D_Mesh>>& meshes, TX2Z3D_Mesh& merged) {
  size_t vertices = 0, triangles = 0, materials = 0;
  for (const auto& mesh : meshes) {
    vertices += mesh->Vertices.size();
    triangles += mesh->Triangles.size();
    materials += mesh->Materials.size();
  }
  // Checked before merged is touched, so on false the output keeps its old content.
  if (vertices > Z3dMaxCount || triangles > Z3dMaxCount || materials > Z3dMaxCount) return false;

  std::vector<size_t> order(meshes.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so meshes with equal names keep their input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return meshes[a]->Name < meshes[b]->Name; });

  merged = TX2Z3D_Mesh();
  merged.Vertices.reserve(vertices);
  merged.Triangles.reserve(triangles);
  merged.Materials.reserve(materials);
  for (size_t position : order) {
    const TX2Z3D_Mesh& mesh = *meshes[position];
    const int32_t vertexOffset = merged.VertexCount();
    const int32_t materialOffset = static_cast<int32_t>(merged.Materials.size());
    for (const TX2Z3D_Vertex& v : mesh.Vertices) {
      // Only position, normal and texture coordinate are taken. Any other vertex field keeps what
      // a default-constructed vertex holds.
      TX2Z3D_Vertex copy;
      copy.Position = v.Position;
      copy.Normal = v.Normal;
      copy.TexCoord = v.TexCoord;
      merged.Vertices.push_back(copy);
    }
    merged.Materials.insert(merged.Materials.end(), mesh.Materials.begin(), mesh.Materials.end());
    for (TX2Z3D_Triangle t : mesh.Triangles) {
      // Example: after a first mesh with 4 vertices and 2 materials, a triangle (0, 1, 2) on
      // material 1 becomes (4, 5, 6) on material 3.
      for (int32_t& index : t.Indices) index = AddClamped(index, vertexOffset);
      t.MaterialIndex = AddClamped(t.MaterialIndex, materialOffset);
      merged.Triangles.push_back(t);
    }
  }
  return true;
}

}  // namespace zarv::engine
