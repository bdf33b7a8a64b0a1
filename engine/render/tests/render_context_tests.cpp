/*
 * Checks that two render contexts in one process keep their state apart. Each context is built on
 * its own recording test device and has its own texture, bump-texture and material managers. Each
 * test registers textures, applies a material, draws a mesh, updates a camera or replaces a
 * manager through one context. It then checks that the other context's device, managers and
 * per-frame flags are untouched. The fixture builds both contexts before `SetUp` and destroys them
 * before the content folder is torn down.
 */
#include "engine/render/render_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/foundation/namespaces.h"
#include "engine/meshformats/z3d_file.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/testing/render_test_support.h"

namespace zarv::engine {

using namespace zarv::platform;

using rendertest::SolidBmp;

namespace {

// A 2 x 2 m floor square in two triangles of one material with the given texture.
TX2Z3D_Mesh FloorSquare(const std::string& texture) {
  // The four corners lie in the y = 0 plane with upward normals; texture coordinates are left at
  // their defaults.
  TX2Z3D_Mesh mesh;
  for (const auto& [x, z] : {std::pair{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}) {
    TX2Z3D_Vertex vertex;
    vertex.Position = {x, 0, z};
    vertex.Normal = {0, 1, 0};
    mesh.Vertices.push_back(vertex);
  }
  // Triangles (0,1,2) and (0,2,3) split the square along the diagonal from corner (-1,-1) to
  // corner (1,1).
  for (const auto& [a, b, c] : {std::tuple{0, 1, 2}, {0, 2, 3}}) {
    TX2Z3D_Triangle triangle;
    triangle.Indices[0] = a;
    triangle.Indices[1] = b;
    triangle.Indices[2] = c;
    triangle.MaterialIndex = 0;
    mesh.Triangles.push_back(triangle);
  }
  TX2Z3D_Material material;
  material.Diffuse = {1, 1, 1, 1};
  material.TextureFileName = texture;
  mesh.Materials = {material};
  return mesh;
}

// One device on a recording backend with its own context and managers.
struct TRecordedContext {
  // The device takes ownership of the backend, so `Recording` stays a non-owning pointer that is
  // valid only while the device lives. The managers are created after `D3DDevice` is set on the
  // context they receive.
  TRecordedContext() {
    auto backend = std::make_unique<rendertest::RecordingBackend>();
    Recording = backend.get();
    Context.D3DDevice = rendertest::NewTestDevice(std::move(backend), 64, 64);
    Context.TextureManager = std::make_unique<TTextureMan>(Context);
    Context.BumpTextureManager = std::make_unique<TTextureMan>(Context);
    Context.MaterialManager = std::make_unique<TMaterialMan>(Context);
  }
  // All eight stages are unbound first so the device holds no texture references when the managers
  // release their textures. The managers go before the device's own `Release`.
  ~TRecordedContext() {
    for (DWORD stage = 0; stage < 8; ++stage) Context.D3DDevice->SetTexture(stage, nullptr);
    Context.MaterialManager.reset();
    Context.TextureManager.reset();
    Context.BumpTextureManager.reset();
    Context.D3DDevice->Release();
  }
  // Copying would leave two owners of the same device pointer and two `Release` calls.
  TRecordedContext(const TRecordedContext&) = delete;
  TRecordedContext& operator=(const TRecordedContext&) = delete;

  TRenderContext Context;
  rendertest::RecordingBackend* Recording = nullptr;
};

// Two devices in one process, each with its own render context.
class TwoContexts : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    WriteFile("texture\\red.bmp", SolidBmp(4, 4, 0xFF0000));
    WriteFile("texture\\blue.bmp", SolidBmp(4, 4, 0x0000FF));
  }
  // Both contexts are destroyed before the base teardown, so their textures are released while the
  // content folder still exists.
  void TearDown() override {
    first_.reset();
    second_.reset();
    ContentFolderTest::TearDown();
  }

  // Default member initialisers run before `SetUp`, giving every test two fresh, independent
  // contexts.
  std::unique_ptr<TRecordedContext> first_ = std::make_unique<TRecordedContext>();
  std::unique_ptr<TRecordedContext> second_ = std::make_unique<TRecordedContext>();
};

TEST_F(TwoContexts, EachManagerRegistersAndLoadsOnItsOwnDevice) {
  TRenderContext& a = first_->Context;
  TRenderContext& b = second_->Context;
  // Registering blue first in `a` makes red land at index 1 there, while in `b` red is the first
  // entry at index 0. Indices are per manager.
  a.TextureManager->GetTexture("texture\\blue.bmp", false, false, false, false);
  const int32_t inA = a.TextureManager->GetTexture("texture\\red.bmp", false, false, true, false);
  const int32_t inB = b.TextureManager->GetTexture("texture\\red.bmp", false, false, true, false);
  EXPECT_EQ(inA, 1);
  EXPECT_EQ(inB, 0);
  EXPECT_EQ(b.TextureManager->Count(), 1);
  IDirect3DTexture9* textureA = a.TextureManager->Item(inA).Texture.Get();
  IDirect3DTexture9* textureB = b.TextureManager->Item(inB).Texture.Get();
  ASSERT_NE(textureA, nullptr);
  ASSERT_NE(textureB, nullptr);
  EXPECT_NE(textureA, textureB);
  // `GetDevice` adds a reference to the returned device, so each successful call is paired with a
  // `Release`.
  IDirect3DDevice9* owner = nullptr;
  textureA->GetDevice(&owner);
  EXPECT_EQ(owner, a.D3DDevice);
  if (owner) owner->Release();
  textureB->GetDevice(&owner);
  EXPECT_EQ(owner, b.D3DDevice);
  if (owner) owner->Release();
}

// The lazy load through `GetD3DTexture` sets the round flag only on the context whose manager
// loaded. `b` can still load red, while a second lazy load in `a` (blue) is held back and returns
// null.
TEST_F(TwoContexts, OneLazyLoadPerFrameCountsPerContext) {
  TRenderContext& a = first_->Context;
  TRenderContext& b = second_->Context;
  IDirect3DTexture9* texture = nullptr;
  a.TextureManager->GetD3DTexture(
      a.TextureManager->GetTexture("texture\\red.bmp", false, false, false, false), texture);
  EXPECT_NE(texture, nullptr);
  EXPECT_TRUE(a.TextureLoadedThisRound);
  // The first context used its load of this frame; the second still has its own.
  EXPECT_FALSE(b.TextureLoadedThisRound);
  texture = nullptr;
  b.TextureManager->GetD3DTexture(
      b.TextureManager->GetTexture("texture\\red.bmp", false, false, false, false), texture);
  EXPECT_NE(texture, nullptr);
  texture = nullptr;
  a.TextureManager->GetD3DTexture(
      a.TextureManager->GetTexture("texture\\blue.bmp", false, false, false, false), texture);
  EXPECT_EQ(texture, nullptr);
}

// `AlphaScaleVar` 0 reads slot 0 of the context's `DrawVariables`. Alpha 0.5 scales to a texture
// factor alpha of 128 with zero colour channels. `variables` is local, so `DrawVariables` is
// cleared at the end rather than left pointing at it.
TEST_F(TwoContexts, AMaterialBindsOnlyItsContextsDeviceAndDrawInputs) {
  TRenderContext& a = first_->Context;
  TRenderContext& b = second_->Context;
  TMaterialProp material = a.DefaultMaterial;
  material.TextureIndex = a.TextureManager->GetTexture("texture\\red.bmp", false, false, true, false);
  material.AlphaScaleOn = true;
  material.AlphaScaleVar = 0;
  float alpha = 0.5f;
  const TVarList variables{&alpha};
  a.DrawVariables = &variables;

  a.MaterialManager->ApplyMaterial(material, nullptr);
  EXPECT_EQ(a.D3DDevice->State().Textures[0], a.TextureManager->Item(material.TextureIndex).Texture.Get());
  EXPECT_EQ(a.D3DDevice->State().Render(D3DRS_TEXTUREFACTOR), D3DCOLOR_ARGB(128, 0, 0, 0));
  EXPECT_EQ(b.D3DDevice->State().Textures[0], nullptr);

  // The same record in the second context: its manager has no such texture, and it sees
  // no drawing variables of the first.
  float value = 0;
  // `b` has no drawing variables set, so slot 0 cannot be read.
  EXPECT_FALSE(ReadDrawVariable(b, 0, value));
  b.MaterialManager->ApplyMaterial(material, nullptr);
  EXPECT_EQ(b.D3DDevice->State().Textures[0], nullptr);
  EXPECT_NE(b.D3DDevice->State().Render(D3DRS_TEXTUREFACTOR), D3DCOLOR_ARGB(128, 0, 0, 0));
  a.DrawVariables = nullptr;
}

// The mesh names bare files, and the folder argument prefixes them: "red.bmp" is registered as
// "texture\\red.bmp" in `a`'s manager only.
TEST_F(TwoContexts, AMeshDrawsOnTheDeviceOfTheContextItWasLoadedFor) {
  TRenderContext& a = first_->Context;
  TRenderContext& b = second_->Context;
  TD3DMeshFileObject inA, inB;
  ASSERT_TRUE(inA.LoadFromZ3d(a, FloorSquare("red.bmp"), "a.z3d", "texture\\"));
  ASSERT_TRUE(inB.LoadFromZ3d(b, FloorSquare("blue.bmp"), "b.z3d", "texture\\"));
  EXPECT_EQ(a.TextureManager->Count(), 1);
  EXPECT_EQ(b.TextureManager->Count(), 1);
  EXPECT_EQ(a.TextureManager->Item(0).Name, "texture\\red.bmp");
  EXPECT_EQ(b.TextureManager->Item(0).Name, "texture\\blue.bmp");

  // An allowance of 1 lets the lazy texture load inside `Render` happen, so the draw records a
  // bound texture.
  a.TextureLoadAllowance = 1;
  b.TextureLoadAllowance = 1;
  a.D3DDevice->BeginScene();
  inA.Render(true);
  a.D3DDevice->EndScene();
  // Each recording backend records only draws issued on its own device.
  ASSERT_EQ(first_->Recording->Draws.size(), 1u);
  EXPECT_TRUE(second_->Recording->Draws.empty());
  EXPECT_EQ(first_->Recording->Draws[0].State.Textures[0], a.TextureManager->Item(0).Texture.Get());

  b.D3DDevice->BeginScene();
  inB.Render(true);
  b.D3DDevice->EndScene();
  ASSERT_EQ(second_->Recording->Draws.size(), 1u);
  EXPECT_EQ(first_->Recording->Draws.size(), 1u);
  EXPECT_EQ(second_->Recording->Draws[0].State.Textures[0], b.TextureManager->Item(0).Texture.Get());
}

TEST_F(TwoContexts, ACameraSetsTheViewOfItsContextsDeviceOnly) {
  TRenderContext& a = first_->Context;
  TRenderContext& b = second_->Context;
  // `b`'s view is captured before the camera runs so it can be compared afterwards.
  D3DMATRIX before;
  b.D3DDevice->GetTransform(D3DTS_VIEW, &before);
  TCamera camera;
  camera.Setup(nullptr, nullptr, {0, 0, 0}, 30, -20, 50, 45);
  camera.Update(a, 1, 0.1f, 1000);
  D3DMATRIX viewA, viewB;
  a.D3DDevice->GetTransform(D3DTS_VIEW, &viewA);
  b.D3DDevice->GetTransform(D3DTS_VIEW, &viewB);
  // `D3DMATRIX` stores its 16 floats contiguously from `m11`, so the two views are compared
  // element by element.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ((&viewA.m11)[i], (&camera.View.m11)[i]);
    EXPECT_EQ((&viewB.m11)[i], (&before.m11)[i]);
  }
}

TEST_F(TwoContexts, ANewMaterialManagerResetsOnlyItsOwnDefaultMaterial) {
  TRenderContext& a = first_->Context;
  TRenderContext& b = second_->Context;
  // Setting `b`'s default material first shows that constructing a new manager for `a` resets
  // `a`'s default alone: `AlphaMode` becomes 0 in `a` and stays 2 in `b`.
  b.DefaultMaterial.AlphaMode = 2;
  a.MaterialManager = std::make_unique<TMaterialMan>(a);
  EXPECT_EQ(b.DefaultMaterial.AlphaMode, 2);
  EXPECT_EQ(a.DefaultMaterial.AlphaMode, 0);
}

}  // namespace

}  // namespace zarv::engine
