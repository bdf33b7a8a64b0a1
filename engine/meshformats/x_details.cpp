/*
 * Builds the details log lines of a loaded tree: the file's name, an empty line, then the
 * DescribeTree text of the whole tree, closed by two CR LFs and split at each CR LF.
 */
#include "engine/meshformats/x_details.h"

#include "engine/foundation/namespaces.h"
#include "engine/foundation/strings.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

std::vector<std::string> DetailLines(const std::string& path, const TXFileData& root) {
  std::vector<std::string> lines;
  lines.push_back("Object:            " + ExtractFileName(path));
  lines.push_back("");
  std::string tree;
  DescribeTree(root, tree, " ");
  tree += "\r\n\r\n";
  for (std::string& line : SplitAtCrLf(tree)) lines.push_back(std::move(line));
  return lines;
}

}  // namespace zarv::engine
