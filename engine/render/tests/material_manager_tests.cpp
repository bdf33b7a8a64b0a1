/*
 * Tests TMaterialMan::ApplyMaterial by reading back the null device's state. The checks cover
 * alpha modes, depth writes and bias, the texture stages for base, mask and transparency maps, and
 * sampler address modes. They also cover alpha scaling from published variables, texture
 * scrolling, and how the texture is chosen among text textures, free textures and texture changes.
 * Further tests cover ResetRenderStates, the ambient light, the default material, the rounding in
 * ScaledAlphaByte and how TChangeTex turns a variable into a texture index. Each Apply starts from
 * the state the previous one left, which several tests rely on.
 */
#include "engine/render/material_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/foundation/testing/recorded_reports.h"
#include "engine/render/change_objects.h"
#include "engine/render/d3d_init.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"

namespace zarv::engine {

using namespace zarv::platform;

using rendertest::SolidBmp;

namespace {

class MaterialTest : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    // The device is created before the managers, which are given context_.
    CreateNullDevice();
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
    context_.TextureLoadAllowance = 10;
  }
  void TearDown() override {
    // These context pointers may point at a test's locals or at values_ and slots_. Clearing them
    // first leaves nothing pointing at storage that is about to go away.
    context_.DrawVariables = nullptr;
    context_.DrawTextTextures = nullptr;
    context_.DrawFreeTextures = nullptr;
    context_.DrawFreeTextureValues = nullptr;
    context_.MaterialOverride = nullptr;
    // Unbinds every stage before the manager goes, and then the device in the base TearDown.
    for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    context_.MaterialManager.reset();
    ContentFolderTest::TearDown();
  }

  // Registers texture\<name>.bmp (a 2 x 2 image) and returns its index.
  int32_t Texture(const std::string& name) {
    const std::string path = "texture\\" + name + ".bmp";
    WriteFile(path, SolidBmp(2, 2, 0x808080));
    // The image content does not matter. Only the registered index and the texture loaded for it
    // are compared.
    return context_.TextureManager->GetTexture(path, true, false, false, false);
  }
  // The texture object the manager holds for an index, to compare with what the device has bound.
  IDirect3DBaseTexture9* Loaded(int32_t index) { return context_.TextureManager->Item(index).Texture.Get(); }
  const DeviceState& State() const { return context_.D3DDevice->State(); }
  DWORD Render(D3DRENDERSTATETYPE state) const { return State().Render(state); }
  DWORD Stage(UINT stage, D3DTEXTURESTAGESTATETYPE type) const { return State().Stage(stage, type); }
  void Apply(const TMaterialProp& material, const std::vector<TChangeTex>* changes = nullptr) {
    context_.MaterialManager->ApplyMaterial(material, changes);
  }

  std::vector<float> values_;
  TVarList slots_;
  // slots_ holds pointers into values_. So values_ is moved in first and slots_ is rebuilt from
  // it, and values_ must not be resized afterwards.
  void PublishVariables(std::vector<float> values) {
    values_ = std::move(values);
    slots_.clear();
    for (float& v : values_) slots_.push_back(&v);
    context_.DrawVariables = &slots_;
  }
};

struct AlphaModeCase {
  uint8_t Mode;
  DWORD BlendEnable, TestEnable, Ref, SrcBlend, DestBlend;
};
// Prints a fixed word, so a failing case is not shown as a dump of its bytes.
void PrintTo(const AlphaModeCase&, std::ostream* out) {
  *out << "AlphaModeCase";
}

}  // namespace

class MaterialAlphaModes : public MaterialTest, public ::testing::WithParamInterface<AlphaModeCase> {};

TEST_P(MaterialAlphaModes, SetBlendingAndAlphaTest) {
  const AlphaModeCase& c = GetParam();
  // Start from a blended material, as the previous subset may have left it.
  TMaterialProp previous;
  previous.AlphaMode = 2;
  // Turns blending on with SRCALPHA and INVSRCALPHA, so each case shows what the next material
  // keeps and what it changes.
  Apply(previous);
  TMaterialProp material;
  material.AlphaMode = c.Mode;
  Apply(material);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), c.BlendEnable);
  EXPECT_EQ(Render(D3DRS_ALPHATESTENABLE), c.TestEnable);
  EXPECT_EQ(Render(D3DRS_ALPHAREF), c.Ref);
  // Every mode leaves the comparison at GREATER; it only takes effect while the alpha test is
  // enabled.
  EXPECT_EQ(Render(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATER));
  EXPECT_EQ(Render(D3DRS_SRCBLEND), c.SrcBlend);
  EXPECT_EQ(Render(D3DRS_DESTBLEND), c.DestBlend);
  EXPECT_EQ(Render(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_ADD));
}

// The columns are mode, blend enable, test enable, reference, and source and destination factors.
// Mode 1 raises the reference to 128 while blending stays on from the previous material. The
// unknown mode 9 ends up like opaque.
INSTANTIATE_TEST_SUITE_P(Table, MaterialAlphaModes,
                         ::testing::Values(
                             // Opaque switches blending and testing off; the blend factors stay as they were.
                             AlphaModeCase{0, FALSE, FALSE, 8, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             // Alpha test leaves blending as the previous material set it.
                             AlphaModeCase{1, TRUE, TRUE, 128, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             AlphaModeCase{2, TRUE, FALSE, 8, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                             AlphaModeCase{9, FALSE, FALSE, 8, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}));

TEST_F(MaterialTest, BlendedWithoutDepthWritesThenOpaqueAgain) {
  TMaterialProp glass;
  glass.AlphaMode = 2;
  glass.NoZWrite = true;
  Apply(glass);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
  // A default material turns depth writes back on, so NoZWrite does not stay with the device.
  Apply(TMaterialProp{});
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(MaterialTest, MaterialBaseStageAndDepthBias) {
  TMaterialProp material;
  material.Material.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 1, 1};
  material.Material.Power = 7;
  // ZBias reaches D3DRS_DEPTHBIAS unchanged, bit for bit, as a DWORD.
  material.ZBias = 0x3F800000u;
  Apply(material);
  EXPECT_EQ(State().Material.Diffuse.g, 0.25f);
  EXPECT_EQ(State().Material.Power, 7);
  EXPECT_EQ(Render(D3DRS_DEPTHBIAS), 0x3F800000u);
  EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
  EXPECT_EQ(Stage(0, D3DTSS_COLORARG2), D3DTA_DIFFUSE);
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(Stage(0, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
  // No stage keeps a texture transform when the material asks for none.
  for (UINT stage = 0; stage < 8; ++stage) EXPECT_EQ(Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS), 0u);
}

TEST_F(MaterialTest, AlphaScaleTakesTheFactorFromTheVariable) {
  // Slot 0 is published but not used. Slot 1 gives the alpha scale and slot 2 the raindrop factor.
  PublishVariables({0.0f, 0.5f, 0.25f});
  TMaterialProp material;
  material.AlphaScaleOn = true;
  material.AlphaScaleVar = 1;
  material.RaindropMapOn = true;
  material.RaindropVar = 2;
  Apply(material);
  // 127.5 rounds to even; the colour part is black.
  EXPECT_EQ(Render(D3DRS_TEXTUREFACTOR), 0x80000000u);
  // Stage 0 alpha becomes the texture's alpha times the factor's alpha.
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAARG2), D3DTA_TFACTOR);
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
  // Without the alpha scale the raindrop variable gives the factor.
  material.AlphaScaleOn = false;
  Apply(material);
  EXPECT_EQ(Render(D3DRS_TEXTUREFACTOR), 0x40000000u);  // 63.75 -> 64
  // A variable that is not published leaves the texture's alpha as it is.
  material.RaindropVar = 3;
  Apply(material);
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  // With no published list at all, the same fallback applies, even though slot 2 still exists in
  // values_.
  context_.DrawVariables = nullptr;
  material.RaindropVar = 2;
  Apply(material);
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
}

TEST(MaterialAlpha, ScaledAlphaByteRoundsHalvesToEvenAndKeepsTheLowBits) {
  // Values are scaled by 255: 0.5 gives 127.5, which rounds to the even 128.
  EXPECT_EQ(ScaledAlphaByte(0.5f), 128);
  EXPECT_EQ(ScaledAlphaByte(1.0f), 255);
  EXPECT_EQ(ScaledAlphaByte(0.0f), 0);
  // 1.5 gives 382.5, which rounds to the even 382, and only its low byte, 126, is kept.
  EXPECT_EQ(ScaledAlphaByte(1.5f), 382 & 0xFF);
  // -0.5 gives -127.5, which rounds to -128, whose low byte is 128.
  EXPECT_EQ(ScaledAlphaByte(-0.5f), static_cast<uint8_t>(-128));
  // Values with no integer result, NaN and infinity, give 0.
  EXPECT_EQ(ScaledAlphaByte(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(ScaledAlphaByte(std::numeric_limits<float>::infinity()), 0);
}

TEST_F(MaterialTest, ScrollingTexCoordShiftsVByTheVariable) {
  PublishVariables({0.25f});
  TMaterialProp material;
  material.TexCoordTransYOn = true;
  material.TexCoordTransYVar = 0;
  Apply(material);
  // COUNT2 makes stage 0 use a two-component texture transform.
  EXPECT_EQ(Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
  D3DMATRIX transform;
  context_.D3DDevice->GetTransform(D3DTS_TEXTURE0, &transform);
  // For two-component coordinates the shift sits in m32, the translation row, so m42 stays 0.
  EXPECT_EQ(transform.m32, 0.25f);
  EXPECT_EQ(transform.m11, 1.0f);
  EXPECT_EQ(transform.m22, 1.0f);
  EXPECT_EQ(transform.m31, 0.0f);
  EXPECT_EQ(transform.m42, 0.0f);
  // The next plain material switches the transform off again.
  Apply(TMaterialProp{});
  EXPECT_EQ(Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_DISABLE));
}

TEST_F(MaterialTest, MaskAndTransparencyStagesFollowTheBaseStage) {
  const int32_t base = Texture("base");
  const int32_t mask = Texture("mask");
  const int32_t trans = Texture("trans");
  TMaterialProp material;
  material.TextureIndex = base;
  material.EnvMapMaskOn = true;
  material.EnvMapMaskTexture = mask;
  material.TransMapOn = true;
  material.TransMapTexture = trans;
  Apply(material);
  // The stages are filled in order: base at 0, mask at 1, transparency at 2.
  EXPECT_EQ(State().Textures[0], Loaded(base));
  EXPECT_EQ(State().Textures[1], Loaded(mask));
  EXPECT_EQ(State().Textures[2], Loaded(trans));
  for (UINT stage : {1u, 2u}) {
    EXPECT_EQ(Stage(stage, D3DTSS_TEXCOORDINDEX), 0u);
    // Both extra stages pass the colour on and read their own texture's alpha, all from texture
    // coordinate set 0.
    EXPECT_EQ(Stage(stage, D3DTSS_COLORARG1), D3DTA_CURRENT);
    EXPECT_EQ(Stage(stage, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(Stage(stage, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
  }
  EXPECT_EQ(Stage(1, D3DTSS_ALPHAARG2), D3DTA_TFACTOR);
  // The mask's alpha is scaled by the texture factor, while the transparency stage takes its
  // texture's alpha unchanged.
  EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(Stage(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  // The mask shows reflections at full strength.
  EXPECT_EQ(Render(D3DRS_TEXTUREFACTOR) >> 24, 0xFFu);
  // Stage 3 ends the cascade.
  EXPECT_EQ(Stage(3, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(Stage(3, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
  // Only the transparency map: it takes stage 1.
  material.EnvMapMaskOn = false;
  Apply(material);
  EXPECT_EQ(State().Textures[1], Loaded(trans));
  // With one map fewer, the cascade ends at stage 2.
  EXPECT_EQ(Stage(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
}

namespace {

struct AddressCase {
  uint8_t Mode;
  DWORD Address;
};
void PrintTo(const AddressCase&, std::ostream* out) {
  *out << "AddressCase";
}

}  // namespace

class MaterialAddressModes : public MaterialTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(MaterialAddressModes, SetAllEightSamplers) {
  TMaterialProp previous;
  previous.TexAddressMode = 2;  // clamp, so that every mode shows a change
  Apply(previous);
  TMaterialProp material;
  material.TexAddressMode = GetParam().Mode;
  // The border colour is checked only in border mode.
  material.BorderColor = 0xFF112233u;
  Apply(material);
  for (UINT sampler = 0; sampler < 8; ++sampler) {
    EXPECT_EQ(State().Sampler(sampler, D3DSAMP_ADDRESSU), GetParam().Address);
    EXPECT_EQ(State().Sampler(sampler, D3DSAMP_ADDRESSV), GetParam().Address);
    if (GetParam().Address == D3DTADDRESS_BORDER) {
      EXPECT_EQ(State().Sampler(sampler, D3DSAMP_BORDERCOLOR), 0xFF112233u);
    }
  }
}

// Mode 5 is unknown, so the expected CLAMP is the value the previous material left.
INSTANTIATE_TEST_SUITE_P(Table, MaterialAddressModes,
                         ::testing::Values(AddressCase{0, D3DTADDRESS_WRAP},
                                           AddressCase{1, D3DTADDRESS_MIRROR},
                                           AddressCase{2, D3DTADDRESS_CLAMP},
                                           AddressCase{3, D3DTADDRESS_BORDER},
                                           AddressCase{4, D3DTADDRESS_MIRRORONCE},
                                           // Unknown modes leave the samplers as they were.
                                           AddressCase{5, D3DTADDRESS_CLAMP}));

TEST_F(MaterialTest, WithoutTextureTheStageKeepsWhatItHeld) {
  const int32_t earlier = Texture("earlier");
  TMaterialProp textured;
  textured.TextureIndex = earlier;
  Apply(textured);
  ASSERT_EQ(State().Textures[0], Loaded(earlier));
  Apply(TMaterialProp{});  // TextureIndex -1
  // The stage still holds the earlier texture, since a material without an index binds nothing
  // new.
  EXPECT_EQ(State().Textures[0], Loaded(earlier));
}

TEST_F(MaterialTest, MissingTextureUnbindsTheStage) {
  const int32_t earlier = Texture("earlier");
  // The file is never written, so this entry has no texture. Applying it binds null instead of
  // keeping the earlier texture.
  const int32_t missing =
      context_.TextureManager->GetTexture("texture\\missing.bmp", true, false, false, false);
  TMaterialProp material;
  material.TextureIndex = earlier;
  Apply(material);
  material.TextureIndex = missing;
  Apply(material);
  EXPECT_EQ(State().Textures[0], nullptr);
}

TEST_F(MaterialTest, TextTextureOfTheDrawingModelComesFirst) {
  const int32_t own = Texture("own");
  IDirect3DTexture9* created = nullptr;
  // A texture made directly on the device, to be placed in the text-texture list below.
  ASSERT_EQ(
      context_.D3DDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr),
      D3D_OK);
  std::vector<ComPtr<IDirect3DTexture9>> texts;
  // From here on the ComPtr in texts holds the created texture.
  texts.emplace_back(created);
  TMaterialProp material;
  material.TextureIndex = own;
  // TextTexture 0 picks entry 0 of DrawTextTextures, which takes precedence over TextureIndex.
  material.TextTexture = 0;
  context_.DrawTextTextures = &texts;
  Apply(material);
  EXPECT_EQ(State().Textures[0], created);
  material.TextTexture = 1;  // past the list: the material's own texture
  Apply(material);
  EXPECT_EQ(State().Textures[0], Loaded(own));
  // Unbinds the text texture while texts still holds it, before the list goes out of scope.
  context_.D3DDevice->SetTexture(0, nullptr);
}

TEST_F(MaterialTest, FreeTextureReplacesTheTextureItWasDefinedFor) {
  const int32_t own = Texture("own");
  const int32_t other = Texture("other");
  const int32_t replacement = Texture("replacement");
  // Entry 0 is defined for other and entry 1 for own. values holds the replacement for each entry.
  std::vector<TFreeTex> freeTextures{{other, 0}, {own, 1}};
  std::vector<int32_t> values{replacement, replacement};
  context_.DrawFreeTextures = &freeTextures;
  context_.DrawFreeTextureValues = &values;
  TMaterialProp material;
  material.TextureIndex = own;
  // Entry 7 lies past both lists and entry 0 is for another texture: both are passed over.
  material.FreeTexIndices = {7, 0, 1};
  Apply(material);
  // Only entry 1 matches own, so its value, the replacement, is bound.
  EXPECT_EQ(State().Textures[0], Loaded(replacement));
  // A negative value keeps the texture.
  values[1] = -1;
  Apply(material);
  EXPECT_EQ(State().Textures[0], Loaded(own));
  // A material that lists no free texture keeps its own.
  values[1] = replacement;
  material.FreeTexIndices.clear();
  Apply(material);
  EXPECT_EQ(State().Textures[0], Loaded(own));
}

TEST_F(MaterialTest, TextureChangeMatchesTheFileNameExactly) {
  const int32_t own = Texture("Door");
  const int32_t open = Texture("door_open");
  const int32_t other = Texture("other");
  // The constructor argument is the variable index the master reads, as the TextureChangeUpdate
  // tests below show.
  TTexChangeMaster wrongCase(0), keeps(0), replaces(0);
  wrongCase.TextureName = "door.bmp";
  keeps.TextureName = "Door.bmp";
  replaces.TextureName = "Door.bmp";
  // The order matters: the search ends at the first exact match, so replaces is only reached if
  // keeps is passed over.
  std::vector<TChangeTex> changes{TChangeTex(&wrongCase, nullptr), TChangeTex(&keeps, nullptr),
                                  TChangeTex(&replaces, nullptr)};
  changes[0].CurrentTexture = other;
  changes[1].CurrentTexture = -1;
  changes[2].CurrentTexture = open;
  TMaterialProp material;
  material.TextureIndex = own;
  // The first exact match has no current texture: the texture stays and the search ends.
  Apply(material, &changes);
  EXPECT_EQ(State().Textures[0], Loaded(own));
  changes[1].CurrentTexture = open;
  Apply(material, &changes);
  // Once that first match has a texture, it replaces the material's own.
  EXPECT_EQ(State().Textures[0], Loaded(open));
}

TEST_F(MaterialTest, ResetRenderStatesSetsTheCommonStates) {
  TMaterialProp busy;
  busy.AlphaMode = 2;
  busy.NoZWrite = true;
  busy.TexAddressMode = 3;
  busy.ZBias = 5;
  busy.EnvMapMaskOn = true;
  Apply(busy);
  // Fog was set directly on the device, outside any material, and is still turned off by the
  // reset.
  context_.D3DDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
  context_.MaterialManager->ResetRenderStates();
  EXPECT_EQ(State().Material.Diffuse.r, 1.0f);
  EXPECT_EQ(State().Material.Ambient.a, 1.0f);
  EXPECT_EQ(State().Material.Specular.r, 0.0f);
  EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  for (UINT stage = 0; stage < 8; ++stage) {
    // ApplyMaterial gives the stages it uses coordinate set 0, whereas the reset pairs each stage
    // with its own set.
    EXPECT_EQ(Stage(stage, D3DTSS_TEXCOORDINDEX), stage);
    EXPECT_EQ(Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS), 0u);
    EXPECT_EQ(State().Sampler(stage, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(State().Sampler(stage, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
  }
  EXPECT_EQ(Render(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(Render(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(Render(D3DRS_DEPTHBIAS), 0u);
  // The stencil state after the reset: REPLACE on pass, with reference 0.
  EXPECT_EQ(Render(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_REPLACE));
  EXPECT_EQ(Render(D3DRS_STENCILREF), 0u);
}

TEST_F(MaterialTest, AmbientLightAsArgb) {
  context_.MaterialManager->SetAmbientLight(D3DCOLORVALUE{1.0f, 0.5f, 0.0f, 1.0f});
  // Each component is scaled by 255 into ARGB: alpha FF, red FF, green 0.5 gives 127.5 and so 80,
  // blue 00.
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0xFFFF8000u);
  context_.MaterialManager->SetAmbientLight(D3DCOLORVALUE{2.0f, -1.0f, 0.2f, 0.0f});
  // Components outside 0..1 are clamped: red 2 gives FF and green -1 gives 00. Blue 0.2 gives 51,
  // that is 0x33, and alpha 0 gives 00.
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0x00FF0033u);
}

TEST_F(MaterialTest, DefaultMaterial) {
  context_.DefaultMaterial.TextureIndex = 5;
  // Building a manager resets context_.DefaultMaterial, as the stale TextureIndex 5 shows. The
  // assignment then destroys the previous manager.
  context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
  EXPECT_EQ(context_.DefaultMaterial.TextureIndex, -1);
  EXPECT_EQ(context_.DefaultMaterial.TextTexture, -1);
  EXPECT_EQ(context_.DefaultMaterial.AlphaScaleVar, 0);
  EXPECT_EQ(context_.DefaultMaterial.AlphaMode, 0);
  EXPECT_EQ(context_.DefaultMaterial.Material.Diffuse.r, 0.0f);
  EXPECT_TRUE(context_.DefaultMaterial.FreeTexIndices.empty());
  // The manager's own Material is kept apart from DefaultMaterial, whose diffuse stays 0.
  EXPECT_EQ(context_.MaterialManager->Material.Diffuse.a, 1.0f);
  EXPECT_EQ(context_.MaterialManager->Material.Ambient.r, 1.0f);
  EXPECT_EQ(context_.MaterialManager->Material.Emissive.r, 0.0f);
}

// -----------------------------------------------------------------------------------------
// Texture changes

namespace {

struct ChangeCase {
  float Value;
  int32_t Expected;
};
void PrintTo(const ChangeCase&, std::ostream* out) {
  *out << "ChangeCase";
}

}  // namespace

// Runs without the fixture, since TChangeTex only reads its master and the variable list.
class TextureChangeUpdate : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(TextureChangeUpdate, PicksTheTextureOfTheTruncatedValue) {
  // The master reads variable 1 and maps its truncated value to index 10, 11 or 12.
  TTexChangeMaster master(1);
  master.Textures = {10, 11, 12};
  float unused = 0, value = GetParam().Value;
  TVarList vars{&unused, &value};
  TChangeTex change(&master, &vars);
  // -2 marks that no value has been read yet.
  EXPECT_EQ(change.LastValue, -2);
  change.Update();
  EXPECT_EQ(change.CurrentTexture, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TextureChangeUpdate,
                         ::testing::Values(ChangeCase{0, 10}, ChangeCase{2.9f, 12}, ChangeCase{-0.5f, 10},
                                           ChangeCase{-1.5f, -1}, ChangeCase{3, -1}, ChangeCase{1e30f, -1},
                                           ChangeCase{std::numeric_limits<float>::quiet_NaN(), -1}));

TEST(TextureChange, UnchangedValueDoesNothingAndBadVariablesAreIgnored) {
  TTexChangeMaster master(0);
  master.Textures = {10, 11};
  float value = 1;
  TVarList vars{&value};
  TChangeTex change(&master, &vars);
  change.Update();
  EXPECT_EQ(change.CurrentTexture, 11);
  EXPECT_EQ(change.LastValue, 1);
  change.CurrentTexture = 99;  // untouched while the value stays
  // 1.7 truncates to the same 1, so Update leaves CurrentTexture alone.
  value = 1.7f;
  change.Update();
  EXPECT_EQ(change.CurrentTexture, 99);
  // Variable 5 lies outside the one-entry list, so there is no texture and LastValue stays at its
  // start value.
  TTexChangeMaster outside(5);
  TChangeTex stale(&outside, &vars);
  stale.Update();
  EXPECT_EQ(stale.CurrentTexture, -1);
  EXPECT_EQ(stale.LastValue, -2);
}

TEST(TextureChange, WithoutMasterTellsTheUser) {
  // Collects the report Update makes, read back through All.
  RecordedReports reports;
  // With no master and no variables, Update reports once instead of throwing.
  TChangeTex change(nullptr, nullptr);
  change.Update();
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Reason, "Texture-Master ist defekt!");
}

}  // namespace zarv::engine
