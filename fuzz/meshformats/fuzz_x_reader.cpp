// The .x reader and the whole conversion on arbitrary text. The first byte picks the
// seven switches; the rest is the file. Every prepared mesh is encoded, and what the
// writer accepts must read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_to_z3d.h"
#include "engine/meshformats/z3d_file.h"

using namespace zarv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t bits = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TXFileData root;
  ParseXText(text, root);
  std::string details;
  DescribeTree(root, details, " ");

  ConvertOptions options;
  options.SeparateFiles = bits & 1;
  options.OptimizeMaterials = bits & 2;
  options.OptimizeVertices = bits & 4;
  options.SubmeshLocalPosAsGlobal = bits & 8;
  options.RemoveSpecular = bits & 16;
  options.XFileZUp = bits & 32;
  options.AllNormalsUp = bits & 64;
  std::vector<TZ3dOutput> outputs;
  TConvertReport report;
  if (!PrepareZ3dOutputs(&root, "fuzz\\model.x", options, outputs, report)) return 0;
  for (const TZ3dOutput& output : outputs) {
    const TResult<std::string> bytes = WriteZ3dBytes(*output.Mesh, options.XFileZUp);
    if (!bytes) continue;
    TX2Z3D_Mesh back;
    if (!ReadZ3dBytes(bytes.Value(), back)) __builtin_trap();
    if (back.VertexCount() != output.Mesh->VertexCount() ||
        back.TriangleCount() != output.Mesh->TriangleCount())
      __builtin_trap();
  }
  return 0;
}
