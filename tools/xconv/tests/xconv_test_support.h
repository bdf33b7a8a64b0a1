// Shared pieces of the converter program tests: the application, temporary folders
// and fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "tools/common/test_application.h"

#include "platform/fs/content_path.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::xconv {

// Joins with a plain "/" under the build-time ZARV_TESTDATA_DIR, so a name such as "sub/a.x"
// reaches a subfolder of the test data.
inline std::string XConvTestData(const std::string& name) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + name;
}

class XConvTempFolder {
 public:
  // The process id keeps runs of different processes apart, and the counter keeps apart several
  // folders made within one run.
  XConvTempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zarv_xconv_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clearing first removes a folder left behind by an earlier process that had the same id, so
    // each folder starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~XConvTempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  // Copies a fixture into the folder and returns its new path.
  std::string Copy(const std::string& fixture, const std::string& as = "") const {
    // An empty `as` keeps the fixture's own name: Copy("a.x") gives FOLDER/a.x, and Copy("a.x",
    // "b.x") gives FOLDER/b.x.
    std::string target = Path(as.empty() ? fixture : as);
    std::filesystem::copy_file(XConvTestData(fixture), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }

 private:
  std::filesystem::path path_;
};

inline std::string FileBytes(const std::string& path) {
  std::string bytes;
  // The result of ReadFileBytes is not looked at; callers get only the string it filled.
  platform::ReadFileBytes(path, bytes);
  return bytes;
}

}  // namespace zarv::tools::xconv
