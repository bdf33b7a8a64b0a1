// Collects what the engine logs during a test, so tests can assert the exact error texts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/log.h"

namespace zarv::engine {

class LoggedErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogState();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    logPath_ = std::filesystem::temp_directory_path() /
               ("zarv_scenery_" + std::to_string(::getpid()) + "_" + name + ".txt");
    std::filesystem::remove(logPath_);
    LogFileName = logPath_.string();
    LogEnabled = true;
  }
  void TearDown() override {
    ResetLogState();
    std::filesystem::remove(logPath_);
  }
  // The messages of the logged lines, without counter, time and level prefix.
  std::vector<std::string> LoggedErrors() const {
    std::ifstream in(logPath_, std::ios::binary);
    std::vector<std::string> messages;
    const std::string prefix(LogLevelPrefix(LogLevel::Error));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t at = line.find(prefix);
      messages.push_back(at == std::string::npos ? "?" + line : line.substr(at + prefix.size()));
    }
    return messages;
  }

 private:
  std::filesystem::path logPath_;
};

// The loaders' text for a value that could not be read.
inline std::string ExpectedLineError(const std::string& path, int line) {
  return "In \"" + path + "\" there was an error in line " + std::to_string(line) + "!";
}

inline std::string TestDataPath(const std::string& relative) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + relative;
}

}  // namespace zarv::engine
