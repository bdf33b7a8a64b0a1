// The DeclData text pass of the .x loader on its own: scanning, tagging and looking up
// second coordinates, many times faster than the whole load, which imports in a child
// process.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gfx/d3dx/x_decl_data.h"

using namespace zarv::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const XDeclDataScan scan = ScanXDeclData(text);
  if (!scan.HasSecondTexCoords()) return 0;
  const std::string tagged = TagSourceVertices(text, scan);
  if (tagged.size() < text.size()) __builtin_trap();  // tags are only ever added
  for (const auto& mesh : scan.Meshes) {
    if (!mesh.Coords.empty() && mesh.Coords.size() != mesh.VertexCount) __builtin_trap();
    for (uint32_t i = 0; i < mesh.VertexCount && i < 4; ++i) FindSecondTexCoord(scan, mesh.FirstVertex + i);
  }
  return 0;
}
