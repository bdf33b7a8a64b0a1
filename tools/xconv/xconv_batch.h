// ZarvXConv --no-window: converts every file without a window. The log text goes to
// `out` after each file, message boxes to stderr (the installed prompter).
#pragma once

#include <cstdio>

#include "tools/xconv/xconv_switches.h"

namespace zarv::tools::xconv {

// Files converted at a time: --jobs, or one per processor, never more than the files; 1
// when the log is on (it is written line by line, in the files' order).
int BatchJobCount(const TXConvSwitches& switches);

// Several files at a time when BatchJobCount says so, with the same report, exit status
// and files as one after another (batch_jobs.h).
// 0 when every file was loaded, converted and written; 1 otherwise (also when no file
// was named).
int RunXConvBatch(const TXConvSwitches& switches, std::FILE* out);

}  // namespace zarv::tools::xconv
