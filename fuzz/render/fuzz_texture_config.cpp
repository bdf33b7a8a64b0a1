// Reads arbitrary text as a texture configuration file into a texture item.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/keyword_file.h"
#include "engine/render/texture_manager.h"

using namespace zarv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TKeywordReader reader;
  reader.OpenText(text);
  TTextureItem item;
  ReadTextureConfigFrom(reader, "fuzz.cfg", item);
  // Only the configuration's own fields may change.
  if (item.State != 0 || item.Failed || item.SurfaceMap != -1 || item.NightVariant != -1) __builtin_trap();
  if (item.Puddles && !item.Moisture) __builtin_trap();
  return 0;
}
