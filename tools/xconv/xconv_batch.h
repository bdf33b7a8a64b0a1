// ZarvXConv --no-window: converts every file without a window. The log text goes to
// `out` after each file, message boxes to stderr (the installed prompter).
#pragma once

#include <cstdio>

#include "tools/xconv/xconv_switches.h"

namespace zarv::tools::xconv {

// 0 when every file was loaded, converted and written; 1 otherwise (also when no file
// was named).
int RunXConvBatch(const TXConvSwitches& switches, std::FILE* out);

}  // namespace zarv::tools::xconv
