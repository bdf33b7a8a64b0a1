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
  if (const TStatus read = ReadZ3dBytes(bytes, mesh); !read) {
    if (read.Report().Reason.empty()) __builtin_trap();
    return 0;
  }
  const TResult<std::string> first = WriteZ3dBytes(mesh, false);
  if (!first) __builtin_trap();
  TX2Z3D_Mesh again;
  if (!ReadZ3dBytes(first.Value(), again)) __builtin_trap();
  const TResult<std::string> second = WriteZ3dBytes(again, false);
  if (!second || first.Value() != second.Value()) __builtin_trap();
  return 0;
}
