// A fixture that sends what the engine logs during a test to a file of its own, so tests
// can assert the exact error texts.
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

namespace rendertest {

class LoggedErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    logPath_ = std::filesystem::temp_directory_path() /
               ("zarv_logged_" + std::to_string(::getpid()) + "_" + name + ".txt");
    std::filesystem::remove(logPath_);
    logSink_.LogFileName = logPath_.string();
    logSink_.LogEnabled = true;
  }
  void TearDown() override { std::filesystem::remove(logPath_); }
  // The messages of the logged lines, without counter, time and level prefix; a line of
  // another level is kept whole behind a '?', so that it cannot pass for an error.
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
  // Starts the captured log afresh, for tests that check one case after another.
  void ClearLoggedErrors() const { std::filesystem::remove(logPath_); }

 private:
  std::filesystem::path logPath_;
  TLogSink logSink_;
  ScopedLogSink installedLog_{logSink_};
};

}  // namespace rendertest

}  // namespace zarv::engine
