// The fixture of the scenery object tests: a content folder (the main folder) holding the
// test objects of testdata/objects as "Sceneryobjects\Golden\", a device that draws
// nothing, and helpers to write, load and save objects there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/content_context.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

inline const char* const GoldenFolder = "Sceneryobjects\\Golden\\";

class SceneryObjectTest : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    CreateNullDevice();
    content_.KeepModelText = true;
    const std::filesystem::path source = std::filesystem::path(ZARV_TESTDATA_DIR) / "objects/Golden";
    std::filesystem::create_directories(root_ / "Sceneryobjects");
    std::filesystem::copy(source, root_ / "Sceneryobjects/Golden", std::filesystem::copy_options::recursive);
    content_.MainFolder = platform::GetCurrentDir();
  }

  TContentContext content_;

  static std::string InGolden(const std::string& name) { return std::string(GoldenFolder) + name; }
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  static std::string Read(const std::string& contentPath) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileBytes(contentPath, bytes)) << contentPath;
    return bytes;
  }
  // Writes the lines as an object of the golden folder and loads it.
  bool LoadLines(TComplMapObj& object, const std::string& name, const std::vector<std::string>& lines) {
    WriteFile(InGolden(name), Lines(lines));
    return object.LoadObject(context_, InGolden(name)).Ok();
  }
  // Saves the object under another name of the golden folder and returns the bytes.
  std::string SaveAs(TComplMapObj& object, const std::string& name) {
    object.FileName = InGolden(name);
    const TStatus saved = object.SaveObject();
    EXPECT_TRUE(saved.Ok()) << (saved.Ok() ? "" : saved.Report().Reason);
    return Read(InGolden(name));
  }
  bool Logged(const std::string& message) const {
    for (const std::string& line : LogMessages()) {
      if (line == message) return true;
    }
    return false;
  }
};

}  // namespace zarv::engine
