// Strelvo --no-window: the two commands without a window.
//   compile STREET.txt ...   each street file into a .sli beside it
//   export SPLINE.sli ...    each definition's mesh into a .x beside it
// Every file written is named on `out`; problems go to `err` (message boxes to the
// installed prompter, which prints them to stderr).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zarv::tools::strelvo {

// 0 when every file was compiled or exported, 1 otherwise (also for a malformed command).
int RunStrelvoBatch(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
std::string StrelvoUsage();

}  // namespace zarv::tools::strelvo
