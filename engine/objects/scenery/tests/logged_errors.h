// The log-capturing fixture and the expected texts of the scenery loaders' errors.
#pragma once

#include <string>

#include "engine/render/testing/logged_errors_test.h"

namespace zarv::engine {

using rendertest::LoggedErrorsTest;

// The loaders' text for a value that could not be read.
inline std::string ExpectedLineError(const std::string& path, int line) {
  return "In \"" + path + "\" there was an error in line " + std::to_string(line) + "!";
}

inline std::string TestDataPath(const std::string& relative) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + relative;
}

}  // namespace zarv::engine
