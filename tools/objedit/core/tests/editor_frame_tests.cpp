/*
 * Checks the editor's frame when no object is loaded, on a recording backend behind a 64x48 test
 * device. Device preparation turns lighting off and creates the texture and material managers, and
 * the helper assets are loaded from a per-test main folder. That folder is filled from the demo as
 * each test asks, or the installed copy supplies the helpers it lacks. The tests then count load
 * problems, check what the empty frame clears and draws, and check that a lost device fails the
 * frame. Each test gets a fresh fixture; `TearDown` unbinds textures and drops the managers before
 * the base fixture cleans up.
 */
#include "tools/objedit/core/editor_frame.h"

#include <gtest/gtest.h>

#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Ends with a separator so relative helper names can be appended directly.
const std::string DemoFolder = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo/");

// Keeps the clear colours beside the draws.
class FrameRecorder : public rendertest::RecordingBackend {
 public:
  // Records the flags, colour and depth of every `Clear` and reports success so the frame goes on.
  HRESULT Clear(const DeviceState&, DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float z,
                DWORD) override {
    Clears.push_back({flags, colour, z});
    return D3D_OK;
  }
  struct ClearCall {
    DWORD Flags;
    D3DCOLOR Colour;
    float Z;
  };
  std::vector<ClearCall> Clears;
};

// A main folder in the working folder, with the demo's helper files copied in as asked.
class EditorFrame : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    // The raw pointer is taken before ownership moves into the device; it stays valid as long as
    // `context_.D3DDevice` lives.
    auto backend = std::make_unique<FrameRecorder>();
    recorder_ = backend.get();
    context_.D3DDevice = rendertest::NewTestDevice(std::move(backend), 64, 48);
    // Creates the managers that `LoadEditorAssets` registers textures and materials with, so it
    // must come first.
    PrepareEditorDevice(context_);
  }
  void TearDown() override {
    // Unbinds all eight stages so no stage still points at a texture when the texture manager is
    // reset.
    for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    context_.MaterialManager.reset();
    context_.TextureManager.reset();
    context_.BumpTextureManager.reset();
    ContentFolderTest::TearDown();
  }
  void CopyFromDemo(const std::string& relativeName) {
    std::string bytes;
    // An `ASSERT` inside a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(ReadFileBytes(DemoFolder + relativeName, bytes)) << relativeName;
    WriteFile(relativeName, bytes);
  }
  void CopyAllHelpers() {
    // The complete helper set: every path texture, the strip spline with its texture, and the
    // marker mesh with its texture, so no problem is reported.
    for (const char* name : PathTextureNames) CopyFromDemo(name);
    CopyFromDemo("helper\\path.sli");
    CopyFromDemo("texture\\path_strip.bmp");
    CopyFromDemo("helper\\ks.x");
    CopyFromDemo("texture\\helper_ks.bmp");
  }
  std::string MainFolder() const { return ToContentPath(root_.string()); }

  FrameRecorder* recorder_ = nullptr;
};

TEST_F(EditorFrame, TheDeviceDrawsUnlit) {
  // Lighting and light 3 are switched on first, so the second prepare call is seen to switch them
  // off again.
  context_.D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  context_.D3DDevice->LightEnable(3, TRUE);
  PrepareEditorDevice(context_);
  DWORD lighting = TRUE;
  context_.D3DDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
  BOOL enabled = TRUE;
  context_.D3DDevice->GetLightEnable(3, &enabled);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(context_.TextureManager);
  EXPECT_TRUE(context_.BumpTextureManager);
  EXPECT_TRUE(context_.MaterialManager);
}

TEST_F(EditorFrame, EveryHelperFileOfTheDemoLoads) {
  CopyAllHelpers();
  const std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, MainFolder());
  EXPECT_TRUE(assets->Problems.empty()) << ::testing::PrintToString(assets->Problems);
  // Files found in the main folder are registered under their relative names.
  for (int i = 0; i < PathTextureCount; ++i) {
    const int32_t texture = assets->PathTextures[static_cast<size_t>(i)];
    ASSERT_GE(texture, 0);
    EXPECT_EQ(context_.TextureManager->Item(texture).Name, PathTextureNames[static_cast<size_t>(i)]);
  }
  ASSERT_TRUE(assets->StripSpline);
  // The demo's spline has one profile.
  EXPECT_EQ(assets->StripSpline->Profiles.size(), 1u);
  ASSERT_TRUE(assets->MarkerMesh);
  // Type 1 with direction 2 maps to slot 3, while an unknown type or an out-of-range direction
  // gives -1 instead of reading past the array.
  EXPECT_EQ(PathTextureFor(*assets, 1, 2), assets->PathTextures[3]);
  EXPECT_EQ(PathTextureFor(*assets, 7, 0), -1);
  EXPECT_EQ(PathTextureFor(*assets, 0, 200), -1);
}

TEST_F(EditorFrame, MissingOrBrokenHelpersLeaveTheirItemEmpty) {
  CopyFromDemo("texture\\helper_path_cars_1.bmp");
  // Only the first path texture exists, and the spline and the mesh are present but unreadable.
  WriteFile("helper\\path.sli", "[profilepnt]\nabc\n0\n0\n1\n");
  WriteFile("helper\\ks.x", "xof 0302txt 0032\nMesh {");
  const std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, MainFolder());
  EXPECT_GE(assets->PathTextures[0], 0);
  for (size_t i = 1; i < assets->PathTextures.size(); ++i) EXPECT_EQ(assets->PathTextures[i], -1);
  EXPECT_FALSE(assets->StripSpline);
  EXPECT_FALSE(assets->MarkerMesh);
  // Seven missing path textures plus the two broken files.
  EXPECT_EQ(assets->Problems.size(), 7u + 2u);
}

// An empty main folder: everything comes from the installed copy (here the demo folder), and
// the note says so.
TEST_F(EditorFrame, HelpersTheMainFolderLacksComeFromTheInstalledCopy) {
  // `ExtractFileDir` strips the trailing separator, so the demo folder itself serves as the
  // installed copy.
  const std::string installed = ExtractFileDir(DemoFolder);
  const std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, MainFolder(), installed);
  EXPECT_TRUE(assets->Problems.empty()) << ::testing::PrintToString(assets->Problems);
  for (const int32_t texture : assets->PathTextures) EXPECT_GE(texture, 0);
  // A texture from the installed copy is named by its full installed path.
  EXPECT_EQ(context_.TextureManager->Item(assets->PathTextures[0]).Name,
            installed + "\\texture\\helper_path_cars_1.bmp");
  EXPECT_TRUE(assets->StripSpline);
  EXPECT_TRUE(assets->MarkerMesh);
  // The note shows the installed folder in OS form and lists the files it supplied.
  EXPECT_NE(assets->InstalledNote.find(ToOsPath(installed)), std::string::npos) << assets->InstalledNote;
  EXPECT_NE(assets->InstalledNote.find("helper\\ks.x"), std::string::npos) << assets->InstalledNote;
}

// The user's own file is used even when broken: the installed copy only stands in for a missing one.
TEST_F(EditorFrame, ABrokenHelperOfTheMainFolderIsNotReplacedByTheInstalledOne) {
  // The main folder holds only a broken marker mesh; the installed copy has everything.
  WriteFile("helper\\ks.x", "xof 0302txt 0032\nMesh {");
  const std::unique_ptr<TEditorAssets> assets =
      LoadEditorAssets(context_, MainFolder(), ExtractFileDir(DemoFolder));
  EXPECT_FALSE(assets->MarkerMesh);
  // The spline is missing from the main folder, so it comes from the installed copy, and the
  // broken mesh is the only problem.
  EXPECT_TRUE(assets->StripSpline);
  EXPECT_EQ(assets->Problems.size(), 1u) << ::testing::PrintToString(assets->Problems);
}

TEST_F(EditorFrame, AFrameWithoutObjectIsGreyWithTheMarkerAtTheOrigin) {
  CopyAllHelpers();
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, MainFolder());
  TEditorView view;
  // The frame size matches the 64x48 test device.
  ASSERT_TRUE(RenderFrameWithoutObject(view, *assets, 64, 48));
  ASSERT_EQ(recorder_->Clears.size(), 1u);
  // One clear of colour and depth together: mid grey, depth 1.
  EXPECT_EQ(recorder_->Clears[0].Colour, D3DCOLOR_XRGB(128, 128, 128));
  EXPECT_EQ(recorder_->Clears[0].Z, 1.0f);
  EXPECT_EQ(recorder_->Clears[0].Flags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));

  ASSERT_FALSE(recorder_->Draws.empty());
  const DeviceState& state = recorder_->Draws[0].State;
  EXPECT_EQ(state.Render(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
  // The origin marker has no translation and unit scale.
  EXPECT_EQ(state.World.m41, 0.0f);
  EXPECT_EQ(state.World.m11, 1.0f);
  // Textured here because `helper_ks.bmp` was copied.
  EXPECT_NE(state.Textures[0], nullptr);
  // The camera's matrices were handed to the device and kept for picking.
  EXPECT_EQ(state.View.m11, view.LastFrame.View.m11);
  EXPECT_EQ(state.Projection.m22, view.LastFrame.Projection.m22);
  EXPECT_EQ(view.LastFrame.Width, 64);
}

TEST_F(EditorFrame, AMarkerIsTurnedAndMovedAndCanBeDrawnUntextured) {
  CopyAllHelpers();
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, MainFolder());
  ASSERT_TRUE(assets->MarkerMesh);
  TEditorView view;
  view.BeginFrame(context_, 64, 48);
  context_.D3DDevice->BeginScene();
  // The marker goes at (5, 0, -2) with heading 90 degrees; `false` draws it without a texture,
  // hence the null stage 0.
  DrawMarker(*assets->MarkerMesh, Vector3f{5, 0, -2}, 90.0f, false);
  context_.D3DDevice->EndScene();
  ASSERT_FALSE(recorder_->Draws.empty());
  const DeviceState& state = recorder_->Draws.back().State;
  EXPECT_EQ(state.Textures[0], nullptr);
  EXPECT_FLOAT_EQ(state.World.m41, 5.0f);
  EXPECT_FLOAT_EQ(state.World.m43, -2.0f);
  // Turned by 90 degrees about y: the marker's +z (its heading) points along +x.
  EXPECT_NEAR(state.World.m31, 1.0f, 1e-6f);
  EXPECT_NEAR(state.World.m33, 0.0f, 1e-6f);
}

TEST_F(EditorFrame, ALostDeviceEndsTheFrameBeforeTheScreenPositions) {
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(context_, MainFolder());
  // No helpers were copied, so the assets are empty, and the device then reports itself lost.
  recorder_->SetDeviceLost(true);
  TEditorView view;
  // A preset position survives because the frame fails before screen positions are recomputed.
  view.MarkerScreenPositions = {{1, 2, true}};
  EXPECT_FALSE(RenderFrameWithoutObject(view, *assets, 64, 48));
  EXPECT_EQ(view.MarkerScreenPositions.size(), 1u);
}

}  // namespace
}  // namespace zarv::tools::objedit
