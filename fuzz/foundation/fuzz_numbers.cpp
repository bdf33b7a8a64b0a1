// Number parsing and formatting on arbitrary text: no crash, and fixed-point text reads back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/numbers.h"

using namespace zarv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int i = 0;
  // Every accepted integer must read back from its std::to_string form.
  if (TryStrToInt(text, i) && StrToInt(std::to_string(i)) != i) __builtin_trap();
  double d = 0;
  if (TryStrToFloat(text, d)) {
    // Accepted text must never give an infinity or NaN.
    if (!std::isfinite(d)) __builtin_trap();
    const std::string general = FloatToStr(d);
    double back = 0;
    if (!TryStrToFloat(general, back)) __builtin_trap();
    // The fixed form is checked only below 1e12. Three decimals allow an error of half of 0.001,
    // plus a little relative slack for large values.
    if (std::fabs(d) < 1e12) {
      const std::string fixed = FloatToStrFixed(d, 3);
      if (!TryStrToFloat(fixed, back) || std::fabs(back - d) > 0.0005000001 + std::fabs(d) * 1e-15)
        __builtin_trap();
    }
  }
  return 0;
}
