// Shared pieces of the spline tests: the render engine's content-folder fixture (the
// working folder, the captured log, a device on the null backend, small BMP files) with
// a texture manager on top.
#pragma once

#include <filesystem>
#include <string>

#include "engine/render/testing/render_test_support.h"

namespace zarv::engine {

namespace splinetest {

using rendertest::PixelsBmp;

std::string ReadWholeFile(const std::filesystem::path& path);
std::string TestDataPath(const std::string& name);

class SplineFolderTest : public rendertest::ContentFolderTest {
 protected:
  // The texture manager of the test's context.
  void CreateTextureManager();
};

}  // namespace splinetest

}  // namespace zarv::engine
