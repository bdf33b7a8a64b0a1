// Reads arbitrary text the way a loader does: keywords choose how the value lines are parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/keyword_file.h"

using namespace zarv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TKeywordReader reader;
  reader.SetSkipDisabledRegions(size % 2 == 0);
  reader.OpenText(text);
  std::string line;
  try {
    while (reader.NextLine(line)) {
      if (line == "[float]") {
        reader.ReadFloat();
      } else if (line == "[int]") {
        reader.ReadInt();
      } else if (line == "[text]") {
        reader.ReadText();
      } else if (line == "[double]") {
        reader.ReadDouble();
      }
    }
  } catch (const EConvertError&) {
  }
  if (reader.LineNumber() < 0) __builtin_trap();
  return 0;
}
