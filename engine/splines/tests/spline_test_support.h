// Shared pieces of the spline tests: a temporary content folder that is the working folder
// for the test, the log captured into a file, a texture manager, a device on the null
// backend, and small BMP files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/prompt.h"

namespace splinetest {

// A 24-bit BMP, pixels given row by row (top row first) as 0xRRGGBB.
std::string PixelsBmp(int width, int height, const std::vector<uint32_t>& rgb);

std::string ReadWholeFile(const std::filesystem::path& path);
std::string TestDataPath(const std::string& name);

class SplineFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file given as a content path (backslashes allowed), creating its folders.
  void WriteFile(const std::string& contentPath, const std::string& bytes);
  // The messages of the log lines written since SetUp.
  std::vector<std::string> LogMessages() const;
  // The process-wide texture manager, created for the test.
  void CreateTextureManager();
  // A device on the null backend as the process-wide device.
  void CreateNullDevice();

  std::filesystem::path root_;
  std::filesystem::path previous_;
  std::filesystem::path logPath_;
  ScriptedPrompter prompter_;
  std::unique_ptr<ScopedPrompter> scopedPrompter_;
};

}  // namespace splinetest
