// Where content names are looked up. A relative content name means a file of the main
// folder (the content folder of the document or run), never of whatever folder the
// process happens to work in; letter case is resolved as content_path.h describes, with
// folder listings kept per lookup object, so two documents with different main folders
// live side by side in one process and share nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarv::platform {

class FolderListingCache;

class TContentFolders {
 public:
  // Without a main folder, relative names mean the working folder (paths the user gave).
  TContentFolders();
  explicit TContentFolders(std::string mainFolder);
  ~TContentFolders();
  TContentFolders(const TContentFolders&) = delete;
  TContentFolders& operator=(const TContentFolders&) = delete;

  // The content folder, a content path without a trailing separator; empty: the working
  // folder.
  std::string MainFolder;

  // The content path of the file a content name means: an absolute one as it stands, a
  // relative one inside the main folder. For calls that open a file by its content path.
  std::string InMainFolder(std::string_view contentPath) const;
  // The OS path of the file (see ResolveContentPath), relative names inside the main folder.
  std::string Resolve(std::string_view contentPath) const;

  bool FileExists(std::string_view contentPath) const;
  bool DirectoryExists(std::string_view contentPath) const;
  bool ReadFileBytes(std::string_view contentPath, std::string& bytes) const;
  bool ReadTextLines(std::string_view contentPath, std::vector<std::string>& lines) const;
  // As the free FindFiles, with a relative folder inside the main folder.
  std::vector<std::string> FindFiles(std::string_view folder, std::string_view pattern) const;

 private:
  std::unique_ptr<FolderListingCache> listings_;
};

// The lookup the free functions of content_path.h use: relative names in the working
// folder. For content read outside any content context (paths the user gave, the programs
// that work in the folder they were started in).
const TContentFolders& WorkingFolderLookup();

// True for a content path that names its file from the root ("\\data\\bus.sco").
bool IsAbsoluteContentPath(std::string_view contentPath);

}  // namespace zarv::platform
