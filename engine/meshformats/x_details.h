// The details text of a loaded X file: its name and its tree, as the converter shows
// them line by line.
#pragma once

#include <string>
#include <vector>

#include "engine/meshformats/x_file.h"

namespace zarv::engine {

// The log lines of "Show Details of X" for a loaded tree.
std::vector<std::string> DetailLines(const std::string& path, const TXFileData& root);

}  // namespace zarv::engine
