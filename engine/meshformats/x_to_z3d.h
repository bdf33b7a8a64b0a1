// The conversion of a parsed .x tree into z3d meshes and files.
//
// Every X mesh becomes one z3d mesh: the frame transforms above it are baked into the
// positions (and rotate the normals), every face corner becomes its own vertex, faces
// are fanned into triangles, and the materials and skin weights are copied. Then,
// depending on the switches, vertices are welded, unused materials dropped and the
// meshes merged into one before the files are written.
//
// Guarded input: a face that names a vertex, normal or material the mesh does not hold,
// or a material number below 0 or above 65535, makes the conversion fail (nothing
// written); so does a material list whose materials are only referenced by name, as its
// faces name materials the mesh does not hold. A corner without an entry in the normals'
// face lists gets the normal (0, 0, 1) of a mesh without normals; a vertex without texture
// coordinates gets (0, 0); a face without an entry in the material list gets material 0.
// These are logged as warnings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/report.h"
#include "engine/meshformats/convert_options.h"
#include "engine/meshformats/x_file.h"
#include "engine/meshformats/z3d_mesh.h"

namespace zarv::engine {

// What a conversion did, for callers that want more than the result.
struct TConvertReport {
  std::vector<std::string> WrittenFiles;
  std::vector<std::string> FailedFiles;  // the writer reported each itself
  std::string Error;                     // why the conversion failed ("" when it did not)
  std::vector<std::string> Warnings;
  // What the user must be told: outputs that were not written and why.
  std::vector<std::string> Problems;
  // The file held no mesh: the merged output is an empty z3d file, separate files give none.
  bool HeldNoMesh = false;
};

// One z3d mesh for one X mesh (its name, transform, per-corner vertices, triangles,
// materials and bones). A face that names a vertex, normal or material the mesh does not
// hold, or a material number outside 0 to 65535, is returned as a report of why.
TStatus BuildZ3dMesh(const TXData_Mesh& xMesh, const ConvertOptions& options, TX2Z3D_Mesh& mesh,
                     std::vector<std::string>* warnings = nullptr);

// The files a conversion writes: path and finished mesh, in writing order.
struct TZ3dOutput {
  std::string Path;
  std::unique_ptr<TX2Z3D_Mesh> Mesh;
};

// Builds, welds, drops, merges and names the meshes of `root` as the switches say,
// without writing. Returns false with the reason in report.Error when there is no
// root, the root holds no objects, a mesh is malformed or a merge is over the limits.
bool PrepareZ3dOutputs(const TXFileData* root, std::string_view xPath, const ConvertOptions& options,
                       std::vector<TZ3dOutput>& outputs, TConvertReport& report);

// The output base: the path without the extension of its file name.
std::string Z3dOutputBase(std::string_view xPath);
// The file name part a mesh name contributes: characters that cannot be part of a file
// name (path separators among them) become '_', so a name never leaves the folder.
std::string MeshNameForFile(const std::string& meshName);

// Converts and writes. Returns false when nothing could be converted (see
// PrepareZ3dOutputs); a failing write is reported by the writer, the remaining files
// are still written and the result stays true. An output whose file is an earlier
// one's, exactly or where letter case is ignored (the simulator's file systems), would
// replace it: it is not written, the first one stays, and the clash is a Problem. A file
// without a mesh is a Problem too (HeldNoMesh).
bool ConvertXToZ3d(const TXFileData* root, std::string_view xPath, const ConvertOptions& options,
                   TConvertReport* report = nullptr);

}  // namespace zarv::engine
