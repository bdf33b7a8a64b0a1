// The z3d reader on arbitrary bytes. Whatever it reads completely the writer must be
// able to store again, and storing is stable: read, write, read, write gives the same
// bytes twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/meshformats/z3d_file.h"

using namespace zarv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TX2Z3D_Mesh mesh;
  std::string error;
  if (!ReadZ3dBytes(bytes, mesh, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::string first, second;
  if (!WriteZ3dBytes(mesh, false, first, error)) __builtin_trap();
  TX2Z3D_Mesh again;
  if (!ReadZ3dBytes(first, again, error)) __builtin_trap();
  if (!WriteZ3dBytes(again, false, second, error) || first != second) __builtin_trap();
  return 0;
}
