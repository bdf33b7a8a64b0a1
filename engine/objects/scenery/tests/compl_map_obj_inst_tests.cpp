// The placed copy of a scenery object: its variable cells, cameras, sound pack and the ray
// test against the model's meshes.
#include "engine/objects/scenery/compl_map_obj_inst.h"

#include "engine/objects/scenery/tests/scenery_object_test_support.h"

namespace zarv::engine {
namespace {

// The host's names come before the object's own in VarNames. A host name with a SharedValue gets
// that cell; every other name gets the cell in the instance's OwnValues at the same index, so
// OwnValues has a slot for index 0 too.
TEST_F(SceneryObjectTest, InstanceHasACellPerVariableAndACameraPerReflexion) {
  float shared = 0;
  TScriptHost host;
  host.VarNames = {"Time"};
  host.SharedValue = &shared;
  TComplMapObj object(content_, host);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("busstop.sco")));
  ASSERT_EQ(object.VarNames, (TArrayOfString{"Time", "Light", "Counter"}));

  // Read before construction: the instance takes the context's current counter and advances it by
  // one.
  const int32_t number = context_.InstanceCounter;
  TComplMapObjInst instance(context_, object);
  EXPECT_EQ(instance.InstanceNumber, number);
  EXPECT_EQ(context_.InstanceCounter, number + 1);
  ASSERT_EQ(instance.VarCells.size(), 3u);
  EXPECT_EQ(instance.VarCells[0], &shared);
  EXPECT_EQ(instance.VarCells[1], &instance.OwnValues[1]);
  EXPECT_EQ(instance.VarCells[2], &instance.OwnValues[2]);
  // The model instance holds the address of VarCells, not a copy, so it reads the same cells.
  EXPECT_EQ(instance.ModelInst.VarSlots, &instance.VarCells);
  EXPECT_EQ(instance.ModelInst.StringValues.size(), object.StringVarNames.size());
  ASSERT_EQ(instance.Cameras.size(), 1u);
  EXPECT_EQ(instance.Cameras[0]->Distance, 5.0f);
  EXPECT_EQ(instance.Cameras[0]->FieldOfView, 60.0f);
  EXPECT_FALSE(instance.Sound);  // no sound asked for
  EXPECT_EQ(instance.Object, &object);
}

// Numbering belongs to the render context: instances made in two contexts, interleaved, each count
// from zero within their own context.
TEST_F(SceneryObjectTest, EachSceneNumbersItsOwnInstancesFromZero) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("junction.sco")));
  // A second scene on the same device, as a second document would have.
  TRenderContext otherScene(context_.D3DDevice);

  TComplMapObjInst first(context_, object);
  TComplMapObjInst second(context_, object);
  TComplMapObjInst otherFirst(otherScene, object);
  TComplMapObjInst third(context_, object);
  TComplMapObjInst otherSecond(otherScene, object);

  EXPECT_EQ(first.InstanceNumber, 0);
  EXPECT_EQ(second.InstanceNumber, 1);
  EXPECT_EQ(third.InstanceNumber, 2);
  EXPECT_EQ(otherFirst.InstanceNumber, 0);
  EXPECT_EQ(otherSecond.InstanceNumber, 1);
  EXPECT_EQ(context_.InstanceCounter, 3);
  EXPECT_EQ(otherScene.InstanceCounter, 2);
}

// The host names Time but gives no SharedValue, so cell 0 falls back to the instance's own value.
TEST_F(SceneryObjectTest, WithoutAHostCellThePredefinedVariablesAreTheInstancesOwn) {
  TScriptHost host;
  host.VarNames = {"Time"};
  TComplMapObj object(content_, host);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("junction.sco")));
  TComplMapObjInst instance(context_, object);
  ASSERT_EQ(instance.VarCells.size(), 1u);
  EXPECT_EQ(instance.VarCells[0], &instance.OwnValues[0]);
}

// A sound file that is missing and one with an unreadable number both leave Sound empty, while
// construction still completes.
TEST_F(SceneryObjectTest, ASoundPackThatDoesNotLoadIsDropped) {
  TComplMapObj object(content_);
  ASSERT_TRUE(
      object.LoadObject(context_, InGolden("busstop.sco")));  // names sound\sound.cfg, which is missing
  TComplMapObjInst instance(context_, object, 0, false, true);
  EXPECT_FALSE(instance.Sound);
  WriteFile(InGolden("sound\\bad.cfg"), "[sound]\r\nx.wav\r\nnot a number\r\n");
  object.AiSoundFile = "sound\\bad.cfg";
  TComplMapObjInst ai(context_, object, 0, true, true);
  EXPECT_FALSE(ai.Sound);
}

// The instance is moved to x 100, so a downward ray from 10 m above that spot hits mesh 0. Its
// distance is bounded by the model's box: between 10 - BoxMax.y and 10 - BoxMin.y, with 1e-4
// slack.
TEST_F(SceneryObjectTest, TheRayTestFindsTheNearestMeshAtThePlacement) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("junction.sco")));
  TComplMapObjInst instance(context_, object);
  instance.Position = Vector3f{100, 0, 0};
  instance.PrepareFrame();
  instance.Render();  // draws nothing on this device, but must run

  const Vector3f down{0, -1, 0};
  const TObjectRayHit hit = instance.RayTest(Vector3f{100, 10, 0}, down);
  ASSERT_TRUE(hit.Hit);
  EXPECT_EQ(hit.Mesh, 0);
  EXPECT_GE(hit.Distance, 10.0f - object.Model->BoxMax.y - 1e-4f);
  EXPECT_LE(hit.Distance, 10.0f - object.Model->BoxMin.y + 1e-4f);
  EXPECT_FALSE(instance.RayTest(Vector3f{0, 10, 0}, down).Hit);  // where the object is not
}

}  // namespace
}  // namespace zarv::engine
