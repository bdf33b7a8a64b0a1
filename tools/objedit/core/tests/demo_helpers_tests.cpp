// The helper files of the demo main folder load through the engine as the editor loads them.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/material_manager.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/image/image_codec.h"
#include "tools/objedit/core/editor_environment.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// ZARV_SOURCE_DIR is a build-time macro for the source tree, under which the demo folder lies.
const std::string DemoFolder = std::string(ZARV_SOURCE_DIR) + "/demo/";

// A failed read is a non-fatal expectation naming the file and returns empty bytes, so the asserts
// that follow fail on that file.
std::string DemoBytes(const std::string& relativeName) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(ToContentPath(DemoFolder) + relativeName, bytes)) << relativeName;
  return bytes;
}

class DemoHelpers : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    // The managers are created on the null device, so meshes and textures load without anything
    // being drawn.
    CreateNullDevice();
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
  }
  void TearDown() override {
    // The managers are destroyed in the reverse order of their creation, and before the base
    // fixture tears down.
    context_.MaterialManager.reset();
    context_.TextureManager.reset();
    ContentFolderTest::TearDown();
  }
};

TEST_F(DemoHelpers, EveryPathTextureIsASquareBitmap) {
  for (const char* name : PathTextureNames) {
    const std::string bytes = DemoBytes(name);
    D3DXIMAGE_INFO info{};
    std::string error;
    // The failure message carries the codec's error text after the file name.
    ASSERT_TRUE(SUCCEEDED(ReadImageInfo(bytes, &info, &error))) << name << ": " << error;
    EXPECT_TRUE(LooksLikeBmp(bytes)) << name;
    EXPECT_EQ(info.Width, 64u) << name;
    EXPECT_EQ(info.Height, 64u) << name;
  }
}

TEST_F(DemoHelpers, TheMarkerMeshLoadsWithItsTexture) {
  // Copies the mesh and its texture into the test's content folder, where Load looks for them.
  WriteFile(MarkerMeshFile, DemoBytes(MarkerMeshFile));
  WriteFile("texture\\helper_ks.bmp", DemoBytes("texture\\helper_ks.bmp"));
  TD3DMeshFileObject marker;
  ASSERT_TRUE(marker.Load(context_, MarkerMeshFile, "helper\\texture\\"));
  ASSERT_TRUE(marker.Mesh);
  // Four boxes of six faces each, at two triangles per face: 48 faces.
  EXPECT_EQ(marker.Mesh->GetNumFaces(), 4u * 6u * 2u);  // four boxes
  ASSERT_EQ(marker.Materials.size(), 1u);
  ASSERT_GE(marker.Materials[0].TextureIndex, 0);
  EXPECT_EQ(context_.TextureManager->Item(marker.Materials[0].TextureIndex).Name, "texture\\helper_ks.bmp");
  // A clean load writes nothing to the log.
  EXPECT_TRUE(LogMessages().empty());
  // Standing on the ground, pointing along +z.
  EXPECT_FLOAT_EQ(marker.BoxMin.y, 0.0f);
  EXPECT_FLOAT_EQ(marker.BoxMax.y, 1.0f);
  EXPECT_FLOAT_EQ(marker.BoxMax.z, 1.5f);
}

}  // namespace
}  // namespace zarv::tools::objedit
