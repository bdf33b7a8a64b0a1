// The model instance: animation smoothing, material and texture changes, the complex
// texture change writes, visibility switches, the order of the update steps, free
// textures, the visibility check with level of detail and view mask, the lights and the
// render states a draw leaves, and skinning; drawing checked through the recording backend.
#include <cmath>
#include <limits>

#include "engine/objects/model/tests/instance_test_support.h"
#include "engine/render/texture_manager.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

// These feed the non-finite paths of the tests below.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------------------
// Smoothing

TEST(SmoothAnimValueTest, TheFourCasesAndTheirEdges) {
  // FrameMs is in milliseconds and MaxSpeed is per second: 90 at 100 ms allows 9 per frame, so 10
  // heading for 50 lands on 19.
  struct Case {
    float Target, Previous, Delay, MaxSpeed, FrameMs, Expected;
  } cases[] = {
      {50, 10, 0, 0, 100, 50},    // no smoothing: the target itself
      {50, 10, 0, 90, 100, 19},   // maximum speed only: 9 degrees a frame
      {0, 10, 0, 90, 100, 1},     // also downwards
      {12, 10, 0, 90, 100, 12},   // a close target is reached
      {50, 10, 2, 0, 100, 18},    // delay only: 20 % of the way
      {50, 10, 20, 0, 100, 50},   // a large delay jumps to the target
      {50, 10, 2, 90, 100, 18},   // both: 20 % = 8, under the 9 allowed
      {110, 10, 2, 90, 100, 19},  // both: 20 % = 20, cut to 9
      {50, 10, -2, 0, 100, 50},   // a negative delay counts as none
      {50, 10, 0, -90, 100, 50},  // a negative speed counts as none
      {50, 10, -2, 90, 100, 19},  // and leaves the other rule alone
      {50, 10, 2, 90, -100, 10},  // a negative frame time moves nothing
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(SmoothAnimValue(c.Target, c.Previous, c.Delay, c.MaxSpeed, c.FrameMs), c.Expected)
        << c.Target << " from " << c.Previous << " delay " << c.Delay << " speed " << c.MaxSpeed;
  }
}

TEST(RoundingTest, HalvesToEvenAndTruncationWithoutOverflow) {
  // Starts at 7 so that each successful call visibly overwrites it.
  int32_t v = 7;
  // Halves go to the even neighbour: 0.5 goes to 0, and both 1.5 and 2.5 go to 2.
  EXPECT_TRUE(RoundToInt(0.5f, v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(RoundToInt(1.5f, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(RoundToInt(2.5f, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(RoundToInt(-0.6f, v));
  EXPECT_EQ(v, -1);
  // Truncation goes toward zero for both signs.
  EXPECT_TRUE(TruncateToInt(2.6f, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(TruncateToInt(-2.6f, v));
  EXPECT_EQ(v, -2);
  // 3e9 is above the int32 maximum of 2147483647; every one of these inputs must report failure on
  // both conversions.
  for (const float bad : {NaN, Inf, -Inf, 3e9f, -1e30f}) {
    EXPECT_FALSE(RoundToInt(bad, v)) << bad;
    EXPECT_FALSE(TruncateToInt(bad, v)) << bad;
  }
}

TEST(FreeTextureNameTest, ForbiddenCharactersBecomePercentSigns) {
  // A slash and each of ?*"<>| become %, while a backslash survives as a folder separator.
  EXPECT_EQ(FreeTextureFileName("a/b.bmp"), "a%b.bmp");
  EXPECT_EQ(FreeTextureFileName("?*\"<>|x"), "%%%%%%x");
  EXPECT_EQ(FreeTextureFileName("sub\\c.bmp"), "sub\\c.bmp");
}

// ---------------------------------------------------------------------------------------
// Animation through Update

const std::string DoorModel =
    "[mesh]\r\nhouse.z3d\r\n[mesh]\r\ndoor.z3d\r\n[newanim]\r\nanim_rot\r\nDoor\r\n1\r\n[newanim]\r\n"
    "origin_trans\r\n0\r\n0\r\n1\r\nanim_trans\r\nSlide\r\n0\r\n";

// Compares element by element within 1e-5, since a 90 degree rotation leaves its cosine terms near
// zero but not exactly zero.
bool NearMatrix(const Matrix4f& a, const Matrix4f& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (std::fabs(a.At(r, c) - b.At(r, c)) > 1e-5f) return false;
    }
  }
  return true;
}

TEST_F(InstanceTest, RotationFollowsTheVariableAndAZeroFactorStepIsItsOriginOnly) {
  // The house is mesh 0 and the door is mesh 1. The door has a rotation step on Door with factor 1
  // and a translation step on Slide with factor 0, so it keeps one animation value per step.
  ASSERT_TRUE(LoadInstance(DoorModel, {"Door", "Slide"}));
  ASSERT_EQ(instance_->MeshInsts.size(), 2u);
  EXPECT_EQ(instance_->MeshInsts[1].AnimValues, (std::vector<float>{0, 0}));
  Var("Door") = 90;
  Var("Slide") = 5;  // factor 0: no motion
  Matrix4f world;
  // The x translation of 10 checks that World is Local times world, in D3DX row-vector order.
  D3DXMatrixTranslation(&world, 10, 0, 0);
  instance_->Update(world, 1);
  Matrix4f expected;
  D3DXMatrixRotationX(&expected, DegToRad(90));
  EXPECT_TRUE(NearMatrix(instance_->MeshInsts[1].Local, expected));
  Matrix4f expectedWorld;
  D3DXMatrixMultiply(&expectedWorld, &expected, &world);
  EXPECT_TRUE(NearMatrix(instance_->MeshInsts[1].World, expectedWorld));
  EXPECT_TRUE(NearMatrix(instance_->MeshInsts[0].Local, IdentityMatrix));
  // A scale of 2 scales the mesh; 0 and 1 leave it.
  instance_->Update(IdentityMatrix, 2);
  EXPECT_FLOAT_EQ(instance_->MeshInsts[0].Local.At(0, 0), 2);
  // A scale of 0 is treated like 1, so the diagonal returns to 1 instead of collapsing.
  instance_->Update(IdentityMatrix, 0);
  EXPECT_FLOAT_EQ(instance_->MeshInsts[0].Local.At(0, 0), 1);
}

TEST_F(InstanceTest, SmoothedStepsRememberTheirValueAndIgnoreNonFiniteTargets) {
  // Maximum speed 90 with a negative delay: only the speed limit applies, which gives 9 per update
  // at the fixture's frame time.
  ASSERT_TRUE(LoadInstance(
      "[mesh]\r\ndoor.z3d\r\n[newanim]\r\nanim_rot\r\nDoor\r\n1\r\nmaxspeed\r\n90\r\ndelay\r\n-3\r\n",
      {"Door"}));
  Var("Door") = 45;
  instance_->Update(IdentityMatrix, 1);
  EXPECT_FLOAT_EQ(instance_->MeshInsts[0].AnimValues[0], 9);
  instance_->Update(IdentityMatrix, 1);
  EXPECT_FLOAT_EQ(instance_->MeshInsts[0].AnimValues[0], 18);
  // A non-finite target leaves the remembered value, and with it the matrices, as they were.
  for (const float bad : {NaN, Inf}) {
    Var("Door") = bad;
    instance_->Update(IdentityMatrix, 1);
    EXPECT_FLOAT_EQ(instance_->MeshInsts[0].AnimValues[0], 18);
    EXPECT_TRUE(std::isfinite(instance_->MeshInsts[0].World.At(1, 1)));
  }
}

// ---------------------------------------------------------------------------------------
// Material and texture changes

const std::string MaterialChangeModel =
    "[mesh]\r\nhouse.z3d\r\n[matl_change]\r\nroof.bmp\r\n0\r\nRoofVar\r\n[matl_item]\r\n[matl_alpha]\r\n1\r\n"
    "[matl_item]\r\n[matl_alpha]\r\n2\r\n[matl_change]\r\nnothere.bmp\r\n0\r\nRoofVar\r\n[matl_item]\r\n";

TEST_F(InstanceTest, MaterialChangesTruncateAndFallBackToTheMeshMaterial) {
  // Master 0 changes material 2 of the house. Value 0 keeps the mesh material, while 1 and 2 pick
  // the items with alpha 1 and 2. Master 1 names a material that is absent.
  ASSERT_TRUE(LoadInstance(MaterialChangeModel, {"RoofVar"}));
  ASSERT_EQ(model_->MatlChangeMasters.size(), 2u);
  ASSERT_EQ(model_->MatlChangeMasters[1]->MaterialIndex, -1);  // inactive: skipped, never indexed
  struct Case {
    float Value;
    uint8_t AlphaMode;
  } cases[] = {{0, 0}, {1, 1}, {2.6f, 2}, {3.2f, 0}, {-0.5f, 0}, {NaN, 0}, {Inf, 0}, {1e20f, 0}, {1.9f, 1}};
  for (const Case& c : cases) {
    Var("RoofVar") = c.Value;
    instance_->Update(IdentityMatrix, 1);
    EXPECT_EQ(instance_->MeshInsts[0].Materials[2].AlphaMode, c.AlphaMode) << c.Value;
    // Material 0 has no change master, so it stays at 0 for every value.
    EXPECT_EQ(instance_->MeshInsts[0].Materials[0].AlphaMode, 0);
  }
  // The model's own materials never change.
  EXPECT_EQ(model_->Meshes[0]->Materials[2].AlphaMode, 0);
}

TEST_F(InstanceTest, AMasterNamingAMissingMeshIsSkipped) {
  ASSERT_TRUE(LoadInstance(MaterialChangeModel, {"RoofVar"}));
  // Index -1, and index 7 past the single mesh, must both be skipped without touching any
  // material.
  model_->MatlChangeMasters[0]->MeshIndex = -1;
  model_->MatlChangeMasters[1]->MeshIndex = 7;
  model_->MatlChangeMasters[1]->MaterialIndex = 0;
  Var("RoofVar") = 1;
  instance_->Update(IdentityMatrix, 1);
  EXPECT_EQ(instance_->MeshInsts[0].Materials[2].AlphaMode, 0);
}

TEST_F(InstanceTest, TextureChangesFollowTheTruncatedValue) {
  // The texture change list is loaded from texchanges.txt; the cases rely on its first master
  // holding two textures.
  ASSERT_TRUE(
      LoadInstance("[mesh]\r\nhouse.z3d\r\n[texchanges]\r\ntexchanges.txt\r\n", {"Colour", "RoofVar"}));
  ASSERT_FALSE(instance_->ChangeTexs.empty());
  const TChangeTex& change = instance_->ChangeTexs[0];
  const std::vector<int32_t>& textures = change.Master->Textures;
  ASSERT_EQ(textures.size(), 2u);
  struct Case {
    float Value;
    int32_t Texture;
  } cases[] = {{0, textures[0]}, {1.7f, textures[1]}, {2, -1}, {-0.7f, textures[0]}, {NaN, -1}, {1e30f, -1}};
  for (const Case& c : cases) {
    Var("RoofVar") = c.Value;
    instance_->Update(IdentityMatrix, 1);
    EXPECT_EQ(change.CurrentTexture, c.Texture) << c.Value;
  }
}

// ---------------------------------------------------------------------------------------
// Visibility switches, complex texture changes and the order of the steps

TEST_F(InstanceTest, VisibleSwitchRoundsHalvesToEven) {
  ASSERT_TRUE(LoadInstance(
      "[mesh]\r\nhouse.z3d\r\n[visible]\r\nA\r\n1\r\n[mesh]\r\ndoor.z3d\r\n[visible]\r\nB\r\n0\r\n",
      {"A", "B"}));
  // The house shows when A rounds to 1, the door when B rounds to 0. Under halves-to-even, 0.5 and
  // -0.5 round to 0 and 1.5 rounds to 2. NaN and infinite or huge values fail to round and hide
  // both meshes.
  struct Case {
    float A, B;
    bool House, Door;
  } cases[] = {{0.4f, 0.5f, false, true},
               {0.6f, 0.6f, true, false},
               {1.5f, -0.5f, false, true},
               {NaN, NaN, false, false},
               {1e30f, Inf, false, false}};
  for (const Case& c : cases) {
    Var("A") = c.A;
    Var("B") = c.B;
    instance_->Update(IdentityMatrix, 1);
    EXPECT_EQ(instance_->MeshInsts[0].MeshVisible, c.House) << c.A;
    EXPECT_EQ(instance_->MeshInsts[1].MeshVisible, c.Door) << c.B;
  }
}

// One complex texture change is driven by Colour, and its set writes Door. Both the house's
// visibility and the door's translation read Door, which makes the order of the steps observable.
const std::string CtcModel =
    "[CTC]\r\nColour\r\nctc\r\nunused\r\n[CTCTexture]\r\nWALL\r\nwall.bmp\r\n"
    "[mesh]\r\nhouse.z3d\r\n[visible]\r\nDoor\r\n1\r\n"
    "[mesh]\r\ndoor.z3d\r\n[newanim]\r\nanim_trans\r\nDoor\r\n1\r\n";

TEST_F(InstanceTest, StepsRunInOrderAnimationBeforeTheComplexTextureChangeWritesBeforeVisibility) {
  ASSERT_TRUE(LoadInstance(CtcModel, {"Colour", "Door"}));
  ASSERT_EQ(model_->CtcSets.size(), 1u);
  ASSERT_GE(model_->CtcSets[0].SetVars.size(), 1u);  // set "red" writes Door = 1
  TLogSink sink;
  ScopedLogSink installed(sink);
  sink.BenchmarkEnabled = true;
  sink.BenchmarkLevel = 3;
  Var("Colour") = 0.5f;  // rounds to set 0
  instance_->Update(IdentityMatrix, 1);
  EXPECT_EQ(Var("Door"), 1.0f);
  // The animation read Door before the write, the visibility switch after it.
  EXPECT_FLOAT_EQ(instance_->MeshInsts[1].Local.At(3, 0), 0);
  EXPECT_TRUE(instance_->MeshInsts[0].MeshVisible);
  // The texture change of the set saw the value of this update.
  EXPECT_EQ(instance_->ChangeTexs[0].LastValue, 0);
  // In the second update the animation reads Door = 1, so the door moves by one unit.
  instance_->Update(IdentityMatrix, 1);
  EXPECT_FLOAT_EQ(instance_->MeshInsts[1].Local.At(3, 0), 1);

  std::vector<std::string> entries;
  // The sink's list runs newest first; inserting each entry at the front restores the order of the
  // calls.
  for (const TBenchEntry* entry = sink.BenchList.get(); entry; entry = entry->Next.get())
    entries.insert(entries.begin(), entry->Text);
  const std::vector<std::string> oneUpdate{"ComplObjInst: Translate Meshs",
                                           "ComplObjInst: Refresh ChangeTexs",
                                           "ComplObjInst: other",
                                           "ComplObjInst: Rauchsystem Precalc",
                                           "ComplObjInst: Translate Interior Lights",
                                           "ComplObjInst: create shadow volumes",
                                           "ComplObjInst: end"};
  // Two updates ran, and each wrote the same seven labels in order.
  ASSERT_EQ(entries.size(), 2 * oneUpdate.size());
  EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 7), oneUpdate);
}

TEST_F(InstanceTest, ComplexTextureChangeIgnoresSetsOutOfRangeAndBadValues) {
  ASSERT_TRUE(LoadInstance(CtcModel, {"Colour", "Door"}));
  // Set numbers below 0 or past the sets, and values that cannot be rounded, select no set, so
  // Door keeps the 0 written each round.
  for (const float bad : {-1.0f, 25.0f, NaN, Inf, -3e9f}) {
    Var("Door") = 0;
    Var("Colour") = bad;
    instance_->Update(IdentityMatrix, 1);
    EXPECT_EQ(Var("Door"), 0.0f) << bad;
  }
}

// ---------------------------------------------------------------------------------------
// Lamps, interior lights, smoke parameters

const std::string LightModel =
    "[mesh]\r\nhouse.z3d\r\n[interiorlight]\r\nLight\r\n2\r\n255\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"
    "[interiorlight]\r\n\r\n4\r\n0\r\n255\r\n0\r\n1\r\n0\r\n1\r\n"
    "[light]\r\nLight\r\n0.2\r\n255\r\n255\r\n200\r\n0\r\n0\r\n2\r\n"
    "[smoke]\r\n0\r\n0\r\n3\r\n0\r\n0\r\n1\r\n1.5\r\n0.1\r\nSmoke\r\n4\r\n0.9\r\n-0.1\r\n0.2\r\n0.3\r\n0."
    "8\r\n0\r\n"
    "0.5\r\n2\r\nSmoke\r\n"
    "[mesh]\r\ndoor.z3d\r\n[illumination]\r\n1\r\n[illumination_interior]\r\n1\r\n0\r\n-1\r\n9\r\n";

TEST_F(InstanceTest, InteriorLightsLampsAndSmokeFollowTheirVariables) {
  // The house has two interior lights, one driven by Light and one with an empty variable. It also
  // has a lamp on Light and a smoke source whose rate comes from Smoke. The door lists interior
  // slots 1, 0, -1 and 9.
  ASSERT_TRUE(LoadInstance(LightModel, {"Light", "Smoke"}));
  ASSERT_EQ(instance_->InteriorLightRefs.size(), 2u);
  const D3DLIGHT9& red = instance_->InteriorLightRefs[0]->Light;
  EXPECT_EQ(red.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(red.Diffuse.r, 1);
  EXPECT_FLOAT_EQ(red.Diffuse.a, 0);
  EXPECT_FLOAT_EQ(red.Attenuation2, 0.25f);
  EXPECT_FLOAT_EQ(red.Range, 100);
  Matrix4f world;
  D3DXMatrixTranslation(&world, 10, 0, 0);
  // At 0.4 the first interior light stays off, and at 0.5 below it is on. This threshold differs
  // from the halves-to-even visibility switch.
  Var("Light") = 0.4f;
  instance_->Update(world, 1);
  EXPECT_FALSE(instance_->InteriorLightRefs[0]->On);
  EXPECT_TRUE(instance_->InteriorLightRefs[1]->On);  // no variable: always on
  // The unswitched light sits at file x 1, which the world translation of 10 moves to 11.
  EXPECT_FLOAT_EQ(instance_->InteriorLightRefs[1]->Light.Position.x, 11);
  Var("Light") = 0.5f;
  Var("Smoke") = 7;
  instance_->Update(world, 1);
  EXPECT_TRUE(instance_->InteriorLightRefs[0]->On);
  EXPECT_FLOAT_EQ(instance_->InteriorLightRefs[0]->Light.Position.y, 1);  // file z up
  const TLampe& lamp = instance_->MeshInsts[0].Lamps.at(0);
  EXPECT_FLOAT_EQ(lamp.Brightness, 0.5f);
  EXPECT_FLOAT_EQ(lamp.Position.x, 10);
  // The smoke source's point and direction are converted from the file's z-up axes and moved by
  // the world translation. Red 0.5 becomes 0x80 because round(127.5) is 128.
  ASSERT_EQ(instance_->SmokeInsts.size(), 1u);
  const TPartikelemitter& emitter = instance_->SmokeInsts[0]->Emitter;
  EXPECT_FLOAT_EQ(emitter.EmissionRate, 7);  // the third parameter line is parameter 0: Smoke
  EXPECT_FLOAT_EQ(emitter.Lifetime, 4);
  EXPECT_FLOAT_EQ(emitter.EmissionPoint.x, 10);
  EXPECT_FLOAT_EQ(emitter.EmissionPoint.y, 3);  // file z up
  EXPECT_FLOAT_EQ(emitter.Velocity.y, 1.5f);    // direction (0, 0, 1) in the file is up
  EXPECT_FLOAT_EQ(emitter.SpeedVariation, 0.1f);
  EXPECT_FLOAT_EQ(emitter.Damping, 0.9f);
  EXPECT_FLOAT_EQ(emitter.Gravity, -0.1f);
  // Red 0.5, green 2 and blue Smoke = 7, both clamped to 1.
  EXPECT_EQ(emitter.Colour & 0xFFFFFF, 0x80FFFFu);
}

// ---------------------------------------------------------------------------------------
// Free textures

const std::string FreeTexModel =
    "[mesh]\r\nhouse.z3d\r\n[matl]\r\nwall.bmp\r\n0\r\n[matl_freetex]\r\nwall.bmp\r\nFirst\r\n"
    "[matl]\r\nroof.bmp\r\n0\r\n[matl_freetex]\r\nroof.bmp\r\nSecond\r\n";

TEST_F(InstanceTest, FreeTextureNamesMapToFilesAndMissingOnesWarn) {
  // The free textures name the string variables First and Second; this model has no float
  // variables.
  ASSERT_TRUE(LoadInstance(FreeTexModel, {}, {"First", "Second"}));
  ASSERT_EQ(instance_->FreeTexInsts.size(), 2u);
  // The file goes under the object's own texture folder, already spelled with % as the name
  // mapping produces it.
  WriteFile(std::string(TestBase) + "texture\\a%b.bmp", rendertest::SolidBmp(2, 2, 0xFF0000));
  instance_->StringValues = {"a/b.bmp", "none.bmp"};
  instance_->RefreshFreeTextures();
  EXPECT_EQ(instance_->FreeTexValues[0], Texture(std::string(TestBase) + "texture\\a%b.bmp"));
  EXPECT_GE(instance_->FreeTexValues[0], 0);
  // LastName keeps the requested name, not the mapped file name.
  EXPECT_EQ(instance_->FreeTexInsts[0].LastName, "a/b.bmp");
  EXPECT_EQ(instance_->FreeTexValues[1], -1);
  EXPECT_TRUE(Logged("Did not find texture file \"none.bmp\"!"));
}

TEST_F(InstanceTest, ForcedRefreshReloadsEveryFreeTexture) {
  ASSERT_TRUE(LoadInstance(FreeTexModel, {}, {"First", "Second"}));
  // The file exists only in the main texture folder, so both free textures resolve there.
  WriteFile("texture\\shared.bmp", rendertest::SolidBmp(2, 2, 0xFF0000));
  instance_->StringValues = {"shared.bmp", "shared.bmp"};
  instance_->RefreshFreeTextures();
  const int32_t mainTexture = Texture("texture\\shared.bmp");
  EXPECT_EQ(instance_->FreeTexValues, (std::vector<int32_t>{mainTexture, mainTexture}));
  // The object gets a file of that name: only a forced refresh picks it up.
  WriteFile(std::string(TestBase) + "texture\\shared.bmp", rendertest::SolidBmp(2, 2, 0x00FF00));
  // The names are unchanged, so without a forced refresh the newer object file is not picked up
  // and the main texture stays.
  instance_->RefreshFreeTextures();
  EXPECT_EQ(instance_->FreeTexValues, (std::vector<int32_t>{mainTexture, mainTexture}));
  instance_->ForceFreeTexRefresh = true;
  instance_->RefreshFreeTextures();
  const int32_t objectTexture = Texture(std::string(TestBase) + "texture\\shared.bmp");
  EXPECT_EQ(instance_->FreeTexValues, (std::vector<int32_t>{objectTexture, objectTexture}));
  // The forced refresh clears its own flag.
  EXPECT_FALSE(instance_->ForceFreeTexRefresh);
}

TEST_F(InstanceTest, FreeTextureWithoutItsStringIsLeftAlone) {
  ASSERT_TRUE(LoadInstance(FreeTexModel, {}, {"First", "Second"}));
  // There is one string for two free textures: the second keeps the sentinel name, showing it was
  // never resolved.
  instance_->StringValues = {"x.bmp"};  // the owner sized it short
  instance_->RefreshFreeTextures();
  EXPECT_EQ(instance_->FreeTexInsts[1].LastName, FreeTexSentinel);
}

// ---------------------------------------------------------------------------------------
// Visibility check, level of detail, view mask, drawing

const std::string LodModel =
    "[LOD]\r\n5\r\n[mesh]\r\nhouse.z3d\r\n[mesh]\r\ndoor.z3d\r\n[viewpoint]\r\n2\r\n[LOD]\r\n0\r\n[mesh]\r\n"
    "house_lod.z3d\r\n";

TEST_F(InstanceTest, VisibilityUsesRangeApparentSizeAndFrustum) {
  // Two detail stages: the first holds the house and the door, with the door under viewpoint 2,
  // and the second holds only house_lod.
  ASSERT_TRUE(LoadInstance(LodModel, {}));
  TCamera camera;
  camera.FieldOfView = 30;
  // Without a camera the apparent size counts as 1. With the 30 degree camera, a house at 10
  // passes the 0.1 minimum and one at 900 does not. A range of 0 sets no limit.
  struct Case {
    float X;
    bool WithCamera;
    float Range, MinSize;
    bool NoDistanceCheck, Visible;
  } cases[] = {
      {100, false, 0, 0, false, true},        // no range set, no camera: apparent size 1
      {100, false, 50, 0, false, false},      // beyond the range
      {100, false, 50, 0, true, true},        // unless the model never checks distance
      {10, true, 2000, 0.1f, false, true},    // large enough
      {900, true, 2000, 0.1f, false, false},  // too small to draw
  };
  for (const Case& c : cases) {
    context_.ActiveCamera = c.WithCamera ? &camera : nullptr;
    context_.ViewRange = c.Range;
    context_.MinApparentSize = c.MinSize;
    model_->NoDistanceCheck = c.NoDistanceCheck;
    Matrix4f world;
    D3DXMatrixTranslation(&world, c.X, 0, 0);
    instance_->Update(world, 1);
    instance_->CheckVisibility();
    EXPECT_EQ(instance_->Visible, c.Visible) << c.X << " range " << c.Range;
    // Distance equals the x offset in every case, with or without a camera.
    EXPECT_FLOAT_EQ(instance_->Distance, c.X);
  }
}

TEST_F(InstanceTest, EachInstanceMeasuresFromTheViewOfItsOwnContext) {
  ASSERT_TRUE(LoadInstance(LodModel, {}));
  // A second context with its own view: the eye far away, a short range, long frames.
  TRenderContext other;
  other.CameraPosition = Vector3f{0, 0, -1000};
  other.ViewRange = 50;
  other.ModelFrameNumber = 7;
  other.ViewFrustum = context_.ViewFrustum;  // looking the same way, from its own eye
  std::vector<float> values;
  TVarList slots;
  // The second instance of the same model is bound to the other context, with no variables of its
  // own.
  std::unique_ptr<TComplObjInst> elsewhere = MakeBoundInstance(other, model_.get(), 0, 0, values, slots);
  context_.ViewRange = 2000;
  // Both instances use the identity world, so only the eye differs. The distance is 0 from the
  // main eye and 1000 from the other, which is past its range of 50.
  for (TComplObjInst* instance : {instance_.get(), elsewhere.get()}) {
    instance->Update(IdentityMatrix, 1);
    instance->CheckVisibility();
  }
  EXPECT_TRUE(instance_->Visible);
  EXPECT_FLOAT_EQ(instance_->Distance, 0);
  EXPECT_FALSE(elsewhere->Visible);
  EXPECT_FLOAT_EQ(elsewhere->Distance, 1000);
  // The low-detail switch a render leaves is the drawing context's own (no range: in view).
  other.ViewRange = 0;
  elsewhere->CheckVisibility();
  ASSERT_TRUE(elsewhere->Visible);
  other.GlobalLowTextureDetail = true;
  // Low texture detail is recorded on the context the instance is bound to, and the main context's
  // flag stays untouched.
  elsewhere->Render(false);
  EXPECT_TRUE(other.LowTextureDetailActive);
  EXPECT_FALSE(context_.LowTextureDetailActive);
}

TEST_F(InstanceTest, RenderDrawsTheStageOfTheApparentSizeAndTheViewMask) {
  ASSERT_TRUE(LoadInstance(LodModel, {}));
  TCamera camera;
  camera.FieldOfView = 30;
  context_.ActiveCamera = &camera;
  // Near: stage 0, house (3 subsets) without the door, whose view bit is not in the mask.
  context_.CameraPosition = Vector3f{0, 0, -0.5f};
  // An eye 0.5 in front makes the house large enough for stage 0.
  Frame();
  EXPECT_EQ(instance_->CurrentLod, 0);
  EXPECT_EQ(recording_->Draws.size(), 3u);
  // Mask 2 admits the door's viewpoint, adding its single subset to the three of the house.
  instance_->ViewMask = 2;
  recording_->Draws.clear();
  Frame();
  EXPECT_EQ(recording_->Draws.size(), 4u);
  // Far: stage 1 only.
  context_.CameraPosition = Vector3f{0, 0, -500};
  recording_->Draws.clear();
  Frame();
  EXPECT_EQ(instance_->CurrentLod, 1);
  EXPECT_EQ(recording_->Draws.size(), 1u);
  // Not visible: nothing drawn.
  instance_->Visible = false;
  recording_->Draws.clear();
  // A direct Render call must draw nothing once Visible is cleared.
  instance_->Render(false);
  EXPECT_TRUE(recording_->Draws.empty());
}

TEST_F(InstanceTest, DrawsWithTheInstanceMaterialsAndResetsTheBlendStates) {
  ASSERT_TRUE(LoadInstance(MaterialChangeModel, {"RoofVar"}));
  // Value 2 selects the item with alpha 2 on material 2, the only subset drawn with blending.
  Var("RoofVar") = 2;
  // The host's ALPHAREF of 100 is not restored; the draw leaves its own value of 8.
  context_.D3DDevice->SetRenderState(D3DRS_ALPHAREF, 100);
  Frame();
  ASSERT_EQ(recording_->Draws.size(), 3u);
  EXPECT_EQ(recording_->Draws[0].State.Render(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(recording_->Draws[2].State.Render(D3DRS_ALPHABLENDENABLE), 1u);  // item 2 blends
  const DeviceState& after = context_.D3DDevice->State();
  EXPECT_EQ(after.Render(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(after.Render(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(after.Render(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(after.Render(D3DRS_ALPHATESTENABLE), 0u);
  EXPECT_EQ(after.Render(D3DRS_ALPHAREF), 8u);
  // The per-draw pointers the instance puts on the context are cleared once drawing ends.
  EXPECT_EQ(context_.MaterialOverride, nullptr);
  EXPECT_EQ(context_.DrawVariables, nullptr);
  EXPECT_EQ(context_.DrawFreeTextureValues, nullptr);
}

TEST_F(InstanceTest, LightsPerMeshKeepTheHostsOffLightsOff) {
  ASSERT_TRUE(LoadInstance(LightModel, {"Light", "Smoke"}));
  D3DLIGHT9 light;
  // Lights 0 to 3 belong to the host, with 0 and 3 on and 1 off, so the test can see which
  // switches the instance keeps.
  for (DWORD i = 0; i < 4; ++i) context_.D3DDevice->SetLight(i, &light);
  context_.D3DDevice->LightEnable(0, TRUE);
  context_.D3DDevice->LightEnable(1, FALSE);  // the host keeps this one off
  context_.D3DDevice->LightEnable(3, TRUE);
  // Illumination 0 on the house leaves each host switch as the host set it.
  model_->Meshes[0]->Illumination = 0;
  Var("Light") = 1;
  Frame();
  ASSERT_EQ(recording_->Draws.size(), 4u);  // house 3 subsets, door 1
  const DeviceState& house = recording_->Draws[0].State;
  EXPECT_TRUE(house.LightEnabled[0]);
  EXPECT_FALSE(house.LightEnabled[1]);
  EXPECT_TRUE(house.LightEnabled[3]);
  // Slots 0..3 by default: both interior lights on lights 4 and 5, 6 and 7 off.
  EXPECT_TRUE(house.LightEnabled[4]);
  EXPECT_TRUE(house.LightEnabled[5]);
  EXPECT_FALSE(house.LightEnabled[6]);
  EXPECT_FLOAT_EQ(house.Lights[4].Diffuse.r, 1);
  const DeviceState& door = recording_->Draws[3].State;
  EXPECT_FALSE(door.LightEnabled[0]);  // bit 0
  EXPECT_FALSE(door.LightEnabled[1]);
  EXPECT_TRUE(door.LightEnabled[3]);  // bit 2 not set on the door
  // Slots 1, 0, -1, 9: the green light, then the red one; the rest off.
  EXPECT_FLOAT_EQ(door.Lights[4].Diffuse.g, 1);
  EXPECT_FLOAT_EQ(door.Lights[5].Diffuse.r, 1);
  EXPECT_FALSE(door.LightEnabled[6]);
  EXPECT_FALSE(door.LightEnabled[7]);
  // The host's switches are back afterwards.
  EXPECT_TRUE(context_.D3DDevice->State().LightEnabled[0]);
  EXPECT_FALSE(context_.D3DDevice->State().LightEnabled[1]);
  EXPECT_FALSE(context_.D3DDevice->State().LightEnabled[4]);
  // A light that is off is left out: the door gets only the green one.
  Var("Light") = 0;
  recording_->Draws.clear();
  Frame();
  EXPECT_FLOAT_EQ(recording_->Draws[3].State.Lights[4].Diffuse.g, 1);
  // The red light's slot stays disabled, rather than the green light moving into it.
  EXPECT_FALSE(recording_->Draws[3].State.LightEnabled[5]);
}

TEST_F(InstanceTest, IlluminationBitsByLightingModeAndInteriorBit) {
  ASSERT_TRUE(LoadInstance(LightModel, {"Light", "Smoke"}));
  // All four host lights start on. Each case sets the house's illumination bits and the global
  // lighting mode, then reads host lights 0, 1 and 3 and the first interior light on light 4.
  for (DWORD i = 0; i < 4; ++i) context_.D3DDevice->LightEnable(i, TRUE);
  struct Case {
    uint8_t Bits, Mode;
    bool Light0, Light1, Light3, Interior;
  } cases[] = {{0x04, 0, true, true, false, true},
               {0x04, 1, true, true, true, true},
               {0x08, 1, true, true, false, true},
               {0x12, 0, true, false, true, false}};
  for (const Case& c : cases) {
    model_->Meshes[0]->Illumination = c.Bits;
    context_.GlobalLightingMode = c.Mode;
    recording_->Draws.clear();
    Frame();
    const DeviceState& state = recording_->Draws.at(0).State;
    EXPECT_EQ(state.LightEnabled[0], c.Light0) << int(c.Bits);
    EXPECT_EQ(state.LightEnabled[1], c.Light1) << int(c.Bits);
    EXPECT_EQ(state.LightEnabled[3], c.Light3) << int(c.Bits);
    EXPECT_EQ(state.LightEnabled[4], c.Interior) << int(c.Bits);
  }
}

// ---------------------------------------------------------------------------------------
// Skinning

TEST_F(InstanceTest, SkinningMovesBoundVerticesByTheDrivingMesh) {
  // The model is loaded by hand so that the house's bone data can be set before the instance is
  // created and prepared.
  WriteFile(std::string(TestBase) + "m.cfg", DoorModel);
  varNames_ = {"Door", "Slide"};
  ASSERT_TRUE(model_->LoadModel(context_, std::string(TestBase) + "m.cfg", TestBase, varNames_,
                                stringVarNames_, false));
  TAnimSubMesh& house = *model_->Meshes[0];
  const size_t vertexCount = house.Mesh->GetNumVertices();
  // Bone door follows mesh 1. Bone outside, with mesh index -2, takes the single external bone, as
  // vertex 1's shift of 5 below shows. Vertex 0 uses bone 0, vertex 1 uses bone 1, and the rest
  // use none.
  house.BoneNames = {"door", "outside"};
  house.BoneMeshes = {1, -2};
  house.VertexBones.assign(vertexCount, -1);
  house.VertexBones[0] = 0;
  house.VertexBones[1] = 1;
  values_.assign(2, 0.0f);
  slots_ = {&values_[0], &values_[1]};
  instance_ = std::make_unique<TComplObjInst>();
  instance_->Create(context_, model_.get());
  instance_->VarSlots = &slots_;
  // Prepare sees the bones and gives the house a skinned copy of its mesh.
  instance_->Prepare();
  ASSERT_TRUE(model_->UsesSkinning);
  ASSERT_TRUE(instance_->MeshInsts[0].SkinnedMesh);
  Matrix4f external;
  D3DXMatrixTranslation(&external, 0, 5, 0);
  instance_->ExternalBones = {external};
  context_.ModelFrameNumber = 42;
  Var("Door") = 90;
  Frame();
  EXPECT_EQ(instance_->LastSkinFrame, 42);
  EXPECT_FALSE(instance_->MeshInsts[0].NeedsSkinning);
  void* sourceBits = nullptr;
  void* skinnedBits = nullptr;
  ASSERT_EQ(house.Mesh->LockVertexBuffer(D3DLOCK_READONLY, &sourceBits), D3D_OK);
  ASSERT_EQ(instance_->MeshInsts[0].SkinnedMesh->LockVertexBuffer(D3DLOCK_READONLY, &skinnedBits), D3D_OK);
  const auto* source = static_cast<const TMeshVertex*>(sourceBits);
  const auto* skinned = static_cast<const TMeshVertex*>(skinnedBits);
  // Vertex 0 must follow the door's 90 degree X rotation; only y and z are compared, since that
  // rotation leaves x alone.
  const Vector3f turned = TransformPoint(source[0].Position, instance_->MeshInsts[1].Local);
  EXPECT_NEAR(skinned[0].Position.y, turned.y, 1e-5f);
  EXPECT_NEAR(skinned[0].Position.z, turned.z, 1e-5f);
  EXPECT_NEAR(skinned[1].Position.y, source[1].Position.y + 5, 1e-5f);
  // A vertex without a bone is copied unchanged, so exact equality holds.
  EXPECT_EQ(skinned[2].Position.y, source[2].Position.y);  // unbound
  instance_->MeshInsts[0].SkinnedMesh->UnlockVertexBuffer();
  house.Mesh->UnlockVertexBuffer();
  // Drawn from the skinned copy.
  EXPECT_EQ(recording_->Draws.size(), 4u);
}

TEST_F(InstanceTest, DestroyFreesThePerInstanceState) {
  ASSERT_TRUE(LoadInstance(LightModel, {"Light", "Smoke"}));
  instance_->Update(IdentityMatrix, 1);
  // Destroy empties the per-instance lists. Update then has nothing to work on, and Prepare
  // rebuilds both mesh instances from the model.
  instance_->Destroy();
  EXPECT_TRUE(instance_->MeshInsts.empty());
  EXPECT_TRUE(instance_->SmokeInsts.empty());
  EXPECT_TRUE(instance_->InteriorLightRefs.empty());
  instance_->Update(IdentityMatrix, 1);  // harmless after Destroy
  instance_->Prepare();
  EXPECT_EQ(instance_->MeshInsts.size(), 2u);
}

}  // namespace
}  // namespace zarv::engine

namespace zarv::engine {
namespace {

// Every keyword group of the full test model driven by hostile values: no crash, and the
// matrices the meshes are drawn with stay finite.
TEST_F(InstanceTest, HostileVariableValuesKeepTheInstanceSound) {
  // full.cfg uses every keyword group and takes its names from the fixture's Vars and StringVars
  // lists.
  varNames_ = Vars;
  stringVarNames_ = StringVars;
  ASSERT_TRUE(model_->LoadModel(context_, std::string(TestBase) + "full.cfg", TestBase, varNames_,
                                stringVarNames_, false));
  instance_ =
      MakeBoundInstance(context_, model_.get(), varNames_.size(), stringVarNames_.size(), values_, slots_);
  instance_->StringValues = {"a/b?.bmp"};
  // Smoke display is on so the emitters run and their particle count is checked; it is switched
  // off again at the end.
  context_.SmokeDisplayEnabled = true;
  const float pool[] = {0, 1, -1, 0.5f, 2.5f, 1e30f, -1e30f, 3e9f, NaN, Inf, -Inf, 1e-40f, 7};
  // A fixed-seed linear congruential generator picks the values, so any failure repeats exactly.
  // Bits 16 and up choose among the 13 pool entries.
  uint32_t state = 12345;
  for (int frame = 0; frame < 200; ++frame) {
    for (float& value : values_) {
      state = state * 1664525u + 1013904223u;
      value = pool[(state >> 16) % std::size(pool)];
    }
    // Frame 0 and every seventh frame get -5 ms, the remaining multiples of 11 get an infinite
    // time, and the rest get 16 ms.
    context_.ModelFrameTimeMs = frame % 7 == 0 ? -5.0f : (frame % 11 == 0 ? Inf : 16.0f);
    instance_->TextRefreshRequest = static_cast<float>(frame % 2);
    instance_->ForceFreeTexRefresh = frame % 3 == 0;
    instance_->ViewMask = static_cast<uint8_t>(frame);
    Frame();
    for (const TAnimSubMeshInst& mesh : instance_->MeshInsts) {
      for (int k = 0; k < 16; ++k) ASSERT_TRUE(std::isfinite(mesh.World.At(k / 4, k % 4))) << frame;
    }
    // 1000 matches DefaultMaxParticles.
    for (const auto& smoke : instance_->SmokeInsts) ASSERT_LE(smoke->Emitter.Particles.size(), 1000u);
  }
  context_.SmokeDisplayEnabled = false;
}

}  // namespace
}  // namespace zarv::engine

namespace zarv::engine {
namespace {

TEST_F(InstanceTest, InteriorLightWithoutDistanceKeepsFullStrength) {
  // This interior light has no variable and 0 in the field that LightModel sets to 2 or 4.
  ASSERT_TRUE(LoadInstance(
      "[mesh]\r\nhouse.z3d\r\n[interiorlight]\r\n\r\n0\r\n255\r\n255\r\n255\r\n0\r\n0\r\n1\r\n", {}));
  ASSERT_EQ(instance_->InteriorLightRefs.size(), 1u);
  // Constant attenuation 1 with no quadratic term means the light does not fade with distance.
  EXPECT_EQ(instance_->InteriorLightRefs[0]->Light.Attenuation2, 0.0f);
  EXPECT_EQ(instance_->InteriorLightRefs[0]->Light.Attenuation0, 1.0f);
}

}  // namespace
}  // namespace zarv::engine

namespace zarv::engine {
namespace {

TEST_F(InstanceTest, AMovedInstanceKeepsWorking) {
  ASSERT_TRUE(LoadInstance(LightModel, {"Light", "Smoke"}));
  std::vector<TComplObjInst> owners;
  // Moving the instance into the vector, then emplacing a second element that may reallocate,
  // relocates the instance; its interior light references must follow it.
  owners.push_back(std::move(*instance_));
  owners.emplace_back();
  TComplObjInst& moved = owners[0];
  Var("Light") = 1;
  moved.Update(IdentityMatrix, 1);
  EXPECT_TRUE(moved.InteriorLightRefs[0]->On);
  // The reference must point into the moved object's own mesh instance, not the moved-from one.
  EXPECT_EQ(moved.InteriorLightRefs[0], &moved.MeshInsts[0].InteriorLightRecords[0]);
}

}  // namespace
}  // namespace zarv::engine
