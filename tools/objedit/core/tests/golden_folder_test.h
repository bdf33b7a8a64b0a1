// A content folder holding a copy of the engine's golden scenery objects, with a device on
// the null backend for the tests' own loads (the batch commands make their own).
#pragma once

#include <filesystem>
#include <string>

#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {

class GoldenFolderTest : public engine::rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    const std::filesystem::path source =
        std::filesystem::path(ZARV_SOURCE_DIR) / "engine/objects/scenery/testdata/objects/Golden";
    std::filesystem::create_directories(root_ / "Sceneryobjects");
    std::filesystem::copy(source, root_ / "Sceneryobjects/Golden", std::filesystem::copy_options::recursive);
    mainFolder_ = platform::GetCurrentDir();
    CreateNullDevice();
  }

  std::string mainFolder_;
};

}  // namespace zarv::tools::objedit
