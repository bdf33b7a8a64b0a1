// The fixture of the model tests: a content folder holding the test object
// "Sceneryobjects\Test\" (meshes, texture-change and item files from testdata, small
// textures written here), a device that draws nothing and the two texture managers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/objects/model/compl_obj.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

inline const char* const TestBase = "Sceneryobjects\\Test\\";

class ModelTest : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    CreateNullDevice();
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
    context_.BumpTextureManager = std::make_unique<TTextureMan>(context_);
    const std::filesystem::path source = std::filesystem::path(ZARV_TESTDATA_DIR) / "Sceneryobjects";
    std::filesystem::copy(source, root_ / "Sceneryobjects", std::filesystem::copy_options::recursive);
    for (const char* name : {"wall.bmp", "roof.bmp", "door.bmp", "light.bmp"}) {
      WriteFile(std::string(TestBase) + "texture\\" + name, rendertest::SolidBmp(2, 2, 0x808080));
    }
    model_ = std::make_unique<TComplObj>(content_);
  }
  void TearDown() override {
    model_.reset();
    ContentFolderTest::TearDown();
  }

  // Writes the text as the model file "m.cfg" of the test object and loads it.
  bool Load(const std::string& text, bool lowestLodOnly = false) {
    WriteFile(std::string(TestBase) + "m.cfg", text);
    return LoadFile("m.cfg", lowestLodOnly);
  }
  bool LoadFile(const std::string& name, bool lowestLodOnly = false) {
    return model_
        ->LoadModel(context_, std::string(TestBase) + name, TestBase, Vars, StringVars, lowestLodOnly)
        .Ok();
  }
  // Lines joined with CR LF, each ending in one.
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  bool Logged(const std::string& message) const {
    for (const std::string& line : LogMessages()) {
      if (line == message) return true;
    }
    return false;
  }
  int32_t Texture(const std::string& path) const { return context_.TextureManager->FindTexture(path); }

  TContentContext content_;  // before the model, which refers to it
  std::unique_ptr<TComplObj> model_;
  const TArrayOfString Vars{"Colour", "RoofVar", "Light", "Door", "DoorVisible", "Smoke"};
  const TArrayOfString StringVars{"Name"};
};

}  // namespace zarv::engine
