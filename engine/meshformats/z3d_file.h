// z3d files: reading and writing one TX2Z3D_Mesh.
//
// Layout (little-endian, no padding): magic 0x1984 (u16), version (u8, 1 written,
// 0 and 1 read), then tagged sections until the end of the file:
//   0x17 vertices    u16 count, per vertex 8 floats (position, normal, u, v)
//   0x49 triangles   u16 count, per triangle 4 x u16 (three corners, material)
//   0x26 materials   u16 count, per material 11 floats (diffuse rgba, specular rgb,
//                    emissive rgb, power) and the texture name (u8 length + bytes)
//   0x79 transform   16 floats row by row
//   0x54 bones       u16 count, per bone the name (u8 length + bytes), u16 entry
//                    count, per entry u16 vertex index and a float weight
// Unknown tag bytes between sections are skipped; a repeated section replaces the
// earlier one. The reader does not check indices; users check them before use.
//
// What the format cannot hold is refused by the writer instead of being truncated:
// more than 65535 vertices, triangles, materials, bones or entries of one bone, corner
// or material indices outside 0..65535, names longer than 255 bytes, and bones whose
// index and weight lists differ in length.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/foundation/report.h"
#include "engine/meshformats/convert_options.h"
#include "engine/meshformats/z3d_mesh.h"

namespace zarv::platform {
class TContentFolders;
}

namespace zarv::engine {

inline constexpr uint16_t Z3dMagic = 0x1984;
inline constexpr uint8_t Z3dVersion = 1;
inline constexpr uint8_t Z3dTagVertices = 0x17;
inline constexpr uint8_t Z3dTagTriangles = 0x49;
inline constexpr uint8_t Z3dTagMaterials = 0x26;
inline constexpr uint8_t Z3dTagTransform = 0x79;
inline constexpr uint8_t Z3dTagBones = 0x54;
inline constexpr int Z3dMaxCount = 65535;
inline constexpr int Z3dMaxNameLength = 255;

// The reader's own messages (Windows-1252, as shown to the user).
inline constexpr const char* Z3dErrorMeshNotEmpty = "The mesh is not empty!";
inline constexpr const char* Z3dErrorBadMagic = "This is not a valid z3d file!";
inline constexpr const char* Z3dErrorTooNew = "The file is too new for this ZARV version!";
inline constexpr const char* Z3dErrorEndOfFile = "Versuch hinter dem Dateiende zu lesen";
inline constexpr const char* Z3dErrorFileNotFound = "Datei nicht gefunden";
inline constexpr const char* Z3dReadText = "Could not read the z3d file! ";
inline constexpr const char* Z3dWriteText = "Couldn't create the z3d files!";

// Fills `mesh` from the bytes of a z3d file, starting from its current content (a
// loader passes a new mesh). A failure is returned as a Z3dRead report whose reason is
// the reader's message; the mesh then holds the sections read before the error (a section
// whose count cannot fit the bytes left fails before anything is made for it).
TStatus ReadZ3dBytes(std::string_view bytes, TX2Z3D_Mesh& mesh);

// Encodes the mesh, exchanging y and z when `xFileZUp` is set. When the format cannot
// hold the mesh, a Z3dWrite report says why.
TResult<std::string> WriteZ3dBytes(const TX2Z3D_Mesh& mesh, bool xFileZUp);

// Reads a z3d file into a new mesh in `mesh`, which must be empty on entry. A failure is
// returned as a Z3dRead report (Z3dReadText and the reason); `mesh` then holds the partly
// filled mesh (or stays as it was when it was not empty).
// A relative path means a file of the folders' main folder.
TStatus LoadZ3dFile(const platform::TContentFolders& folders, std::string_view path,
                    std::unique_ptr<TX2Z3D_Mesh>& mesh);
// The same for a path outside any content context (a relative one means the working folder).
TStatus LoadZ3dFile(std::string_view path, std::unique_ptr<TX2Z3D_Mesh>& mesh);

// Creates or replaces the file. Only options.XFileZUp is used. A failure is returned as a
// Z3dWrite report (Z3dWriteText and the reason); an existing file is then left as it was.
TStatus SaveZ3dFile(const TX2Z3D_Mesh& mesh, std::string_view path, const ConvertOptions& options);

}  // namespace zarv::engine
