/*
 * Helpers for the spline tests: whole-file reading, paths into the test-data folder, and a texture
 * manager for the fixture's context.
 */
#include "engine/splines/tests/spline_test_support.h"

#include <fstream>
#include <sstream>

#include "engine/render/texture_manager.h"

namespace zarv::engine {

namespace splinetest {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TestDataPath(const std::string& name) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + name;
}

void SplineFolderTest::CreateTextureManager() {
  context_.TextureManager = std::make_unique<TTextureMan>(context_);
}

}  // namespace splinetest

}  // namespace zarv::engine
