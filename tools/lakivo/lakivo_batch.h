// Lakivo without a window: bake one configuration and bitmap, no questions asked.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zarv::tools::lakivo {

// args: CONFIG.rpc BITMAP.bmp. Errors go to `err`, the written file's name to `out`.
// Returns the exit status: 0 when the texture was written, 1 otherwise.
int RunLakivoBatch(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace zarv::tools::lakivo
