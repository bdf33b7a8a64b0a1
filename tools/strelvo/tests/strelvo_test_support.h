// A temporary folder with copies of the Strelvo fixtures, for the window and batch tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zarv::tools::strelvo {

// Gives each test its own folder, named from the process id, suite and test, so concurrent runs
// and tests share no files.
class StrelvoFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() / ("zarv_strelvo_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
    // Clears whatever an earlier run left under the same name before the test starts.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Copies a fixture into the folder and returns its path there.
  std::string Copy(const std::string& fixture) {
    // copy_file without options throws if the target exists, so each fixture can be copied only
    // once per test.
    std::filesystem::copy_file(std::string(ZARV_TESTDATA_DIR) + "/" + fixture, root_ / fixture);
    return Path(fixture);
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode writes the bytes exactly, with no newline translation.
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }

  std::filesystem::path root_;
};

}  // namespace zarv::tools::strelvo
