/*
 * Checks TSplineSegment, which sweeps a TSplineObject's profiles along a TCoordSystem shape into a
 * mesh with one subset per texture, and which also computes its bounding box and ground area,
 * picks, decides visibility and sets render states. Generate reads the definition from Spline and
 * the length from Length, so both are set before the call. Calling it again replaces the mesh, and
 * a failure leaves Ready false. The fixture works on the device CreateNullDevice sets up, so
 * meshes are built and read back without a display. Vertex positions are checked against
 * SegmentPoint applied to the definition's TemplateVertices.
 */
#include "engine/splines/spline_segment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/splines/tests/spline_test_support.h"

namespace zarv::engine {

using namespace zarv::platform;

using splinetest::SplineFolderTest;

namespace {

// Road from -3.5 to 3.5 (texture 0), a kerb face at 3.5 and a sidewalk to 5.5 (texture 1).
const char* const SmallStreet =
    "[texture]\nroad.bmp\n[texture]\nsidewalk.bmp\n"
    "[profile]\n0\n[profilepnt]\n-3.5\n0\n0\n0.1\n[profilepnt]\n3.5\n0\n1\n0.1\n"
    "[profile]\n1\n[profilepnt]\n3.5\n0\n0.995\n0.5\n[profilepnt]\n3.5\n0.15\n1\n0.5\n"
    "[profilepnt]\n5.5\n0.15\n0\n0.5\n";

// Reads the mesh's vertex buffer as TMeshVertex records so tests can index single vertices.
const TMeshVertex* Vertices(ID3DXMesh* mesh) {
  return reinterpret_cast<const TMeshVertex*>(mesh->VertexData());
}

class SplineSegmentTest : public SplineFolderTest {
 protected:
  void SetUp() override {
    SplineFolderTest::SetUp();
    // The device must exist before any Generate call, since the mesh is created on it.
    CreateNullDevice();
  }

  // Generates a segment of `length` over the definition with the given shape.
  HRESULT Generate(TSplineSegment& segment, TSplineObject& spline, float length, const TCoordSystem& shape,
                   bool swapYZ = false) {
    segment.Spline = &spline;
    segment.Length = length;
    // The segment takes its own copy of the shape, so the caller's TCoordSystem can be reused for
    // expectations afterwards.
    return segment.Generate(context_, std::make_unique<TCoordSystem>(shape), swapYZ, 0, 0, 1, 1, 1, 1);
  }
};

TCoordSystem Straight() {
  return TCoordSystem();
}

TCoordSystem Curve(float radius) {
  TCoordSystem shape;
  shape.Radius = radius;
  return shape;
}

}  // namespace

TEST_F(SplineSegmentTest, NewSegmentIsEmpty) {
  TSplineSegment segment;
  EXPECT_FALSE(segment.Ready);
  // A new segment's box is a small nonzero cube around the origin, not an empty one.
  EXPECT_FLOAT_EQ(segment.BoxMax.x, 0.1f);
  EXPECT_FLOAT_EQ(segment.BoxMin.z, -0.1f);
  EXPECT_FALSE(segment.Mirror);
  EXPECT_EQ(segment.Spline, nullptr);
}

TEST_F(SplineSegmentTest, StraightSegmentBuildsTheWholeMesh) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TSplineSegment segment;
  EXPECT_EQ(Generate(segment, spline, 20, Straight()), D3D_OK);
  ASSERT_TRUE(segment.Ready);
  ASSERT_TRUE(segment.Mesh);
  // 2 steps: 3 rows of 2 + 3 points, 2 x (1 + 2) quads.
  EXPECT_EQ(segment.VertexCount, 15);
  // Six quads make 12 triangle faces and 36 indices.
  EXPECT_EQ(segment.IndexCount, 36);
  EXPECT_EQ(segment.Mesh->GetNumVertices(), 15u);
  EXPECT_EQ(segment.Mesh->GetNumFaces(), 12u);
  // The road's 4 faces are subset 0, the sidewalk's 8 subset 1.
  const DWORD* attributes = segment.Mesh->AttributeData();
  // Faces are grouped by profile: the road's 2 quads come first, then the sidewalk's 4.
  for (DWORD face = 0; face < 12; ++face) EXPECT_EQ(attributes[face], face < 4 ? 0u : 1u) << face;
  ASSERT_EQ(segment.Materials.size(), 2u);
  EXPECT_EQ(segment.Materials[1].TextureIndex, spline.Textures[1].TextureIndex);

  EXPECT_FLOAT_EQ(segment.BoxMin.x, -3.5f);
  EXPECT_FLOAT_EQ(segment.BoxMax.x, 5.5f);
  EXPECT_FLOAT_EQ(segment.BoxMax.y, 0.15f);
  EXPECT_FLOAT_EQ(segment.BoxMax.z, 20);
  // The centre x is (-3.5 + 5.5) / 2 = 1, and the half size in z is 20 / 2 = 10.
  EXPECT_FLOAT_EQ(segment.BoxCentre.x, 1);
  EXPECT_FLOAT_EQ(segment.BoxHalfSize.z, 10);
  EXPECT_FLOAT_EQ(segment.Area.MinX, -3.5f);
  EXPECT_FLOAT_EQ(segment.Area.MaxZ, 20);

  // Vertices are grouped by profile, then row, then point: 0 to 5 are the road, 6 to 14 the
  // sidewalk. So vertex 4 is the road's left edge at 20 m, and vertex 6 is the foot of the kerb at
  // the start.
  const TMeshVertex* vertices = Vertices(segment.Mesh.Get());
  // Normals are computed from the faces: the road faces up, the kerb to the left (-x).
  EXPECT_NEAR(vertices[0].Normal.y, 1, 1e-5f);
  EXPECT_NEAR(vertices[6].Normal.x, -1, 1e-5f);
  // The second texture coordinate is the ground position.
  EXPECT_FLOAT_EQ(vertices[4].TexCoord2.x, -3.5f);
  EXPECT_FLOAT_EQ(vertices[4].TexCoord2.y, 20);
  // V grows with distance: 20 m at 0.1 per metre gives 2.
  EXPECT_FLOAT_EQ(vertices[4].TexCoord.y, 2);
}

TEST_F(SplineSegmentTest, CurvedAndCantedSegmentsPlaceEveryVertexOnTheShape) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TCoordSystem shape = Curve(-100);
  shape.HalfGradeChange = 0.0005f;
  shape.Grade = 0.02f;
  shape.Cant = 0.03f;
  shape.HalfCantWidth = 3;
  TSplineSegment segment;
  ASSERT_EQ(Generate(segment, spline, 50, shape), D3D_OK);
  // Sixteen rows of 5 points.
  ASSERT_EQ(segment.VertexCount, 16 * 5);  // 15 steps
  const TMeshVertex* vertices = Vertices(segment.Mesh.Get());
  for (int32_t i = 0; i < segment.VertexCount; ++i) {
    // Mesh vertex i is template vertex i mapped through the shape, so both arrays use the same
    // order.
    const Vector3f expected = shape.SegmentPoint(spline.TemplateVertices[static_cast<size_t>(i)].Position);
    EXPECT_FLOAT_EQ(vertices[i].Position.x, expected.x) << i;
    EXPECT_FLOAT_EQ(vertices[i].Position.y, expected.y) << i;
    EXPECT_FLOAT_EQ(vertices[i].Position.z, expected.z) << i;
  }
  // A left curve: the end of the centre line lies left of the start.
  EXPECT_LT(segment.Area.MinX, -3.5f - 5);
}

TEST_F(SplineSegmentTest, SwapYZPutsTheHeightInZ) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TSplineSegment segment;
  ASSERT_EQ(Generate(segment, spline, 20, Straight(), true), D3D_OK);
  const TMeshVertex* vertices = Vertices(segment.Mesh.Get());
  // Last vertex: the sidewalk's outer edge at the end, (x, distance, height).
  const TMeshVertex& last = vertices[14];
  EXPECT_FLOAT_EQ(last.Position.x, 5.5f);
  EXPECT_FLOAT_EQ(last.Position.y, 20);
  EXPECT_FLOAT_EQ(last.Position.z, 0.15f);
  // TexCoord2 takes the final position's x and z, so after the swap its second value is the height
  // 0.15 rather than the distance.
  EXPECT_FLOAT_EQ(last.TexCoord2.x, 5.5f);
  EXPECT_FLOAT_EQ(last.TexCoord2.y, 0.15f);
  // The winding turns with the swap, so the road still faces up (+z now).
  EXPECT_NEAR(vertices[0].Normal.z, 1, 1e-5f);
}

TEST_F(SplineSegmentTest, NoMeshWithoutDefinitionOrForEditorOnlyDefinitions) {
  TSplineObject editorOnly(&context_, "editor.sli", std::string(SmallStreet) + "[onlyeditor]\n");
  TSplineSegment segment;
  segment.Length = 20;
  // With no Spline set, Generate fails and builds nothing.
  EXPECT_NE(segment.Generate(context_, std::make_unique<TCoordSystem>(), false, 0, 0, 1, 1, 1, 1), D3D_OK);
  EXPECT_FALSE(segment.Ready);
  EXPECT_NE(Generate(segment, editorOnly, 20, Straight()), D3D_OK);
  EXPECT_FALSE(segment.Ready);
  EXPECT_FALSE(segment.Mesh);
  // Editor-only definitions build a mesh only while the context flag is on. None of these refusals
  // logs a mesh-create error, which the loop below checks.
  context_.ShowEditorOnlySplines = true;
  EXPECT_EQ(Generate(segment, editorOnly, 20, Straight()), D3D_OK);
  context_.ShowEditorOnlySplines = false;
  EXPECT_TRUE(segment.Ready);
  for (const std::string& message : LogMessages()) EXPECT_EQ(message.find("Spline Mesh"), std::string::npos);
}

TEST_F(SplineSegmentTest, DefinitionWithoutGeometryReportsTheFailedCreate) {
  // The profile names texture 5 while only one texture is listed.
  TSplineObject spline(&context_, "empty.sli",
                       "[texture]\nroad.bmp\n[profile]\n5\n[profilepnt]\n0\n0\n0\n1\n"
                       "[profilepnt]\n1\n0\n0\n1\n");
  TSplineSegment segment;
  EXPECT_NE(Generate(segment, spline, 20, Straight()), D3D_OK);
  EXPECT_FALSE(segment.Ready);
  const std::vector<std::string> messages = LogMessages();
  ASSERT_FALSE(messages.empty());
  // The failed create's message is the last one logged, and Generate returns a failing code.
  EXPECT_EQ(messages.back().rfind("Spline Mesh: Create - Direct9 Error: ", 0), 0u) << messages.back();
}

TEST_F(SplineSegmentTest, RegenerationReplacesTheMesh) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TSplineSegment segment;
  ASSERT_EQ(Generate(segment, spline, 20, Straight()), D3D_OK);
  ASSERT_EQ(Generate(segment, spline, 50, Straight()), D3D_OK);
  // Six rows of 5 points, just as 20 m gave 3 rows: one step per 10 m in both straight cases.
  EXPECT_EQ(segment.VertexCount, 6 * 5);
  EXPECT_FLOAT_EQ(segment.BoxMax.z, 50);
  // A failed regeneration clears Ready, so a mesh from an earlier run is not used as current.
  segment.Spline = nullptr;
  segment.Generate(context_, std::make_unique<TCoordSystem>(), false, 0, 0, 1, 1, 1, 1);
  EXPECT_FALSE(segment.Ready);
}

// The shapes range from 2 points to 600 points and from 1 profile to 40 profiles. With a 5 m
// radius, a steep grade change and 2000 m of length, the step count must be capped so the counts
// stay within SplineMaxVertices and SplineMaxIndices.
TEST_F(SplineSegmentTest, MeshLimitsHoldForEveryDefinition) {
  struct Case {
    int points;
    int profiles;
  };
  for (const Case c : {Case{2, 1}, Case{2, 40}, Case{7, 3}, Case{50, 10}, Case{600, 1}}) {
    SCOPED_TRACE(testing::Message() << c.points << " points x " << c.profiles << " profiles");
    std::string text = "[texture]\nroad.bmp\n";
    for (int p = 0; p < c.profiles; ++p) {
      text += "[profile]\n0\n";
      for (int i = 0; i < c.points; ++i) text += "[profilepnt]\n" + std::to_string(i) + "\n0\n0\n1\n";
    }
    TSplineObject spline(&context_, "many.sli", text);
    TSplineSegment segment;
    TCoordSystem shape = Curve(5);
    shape.HalfGradeChange = 0.05f;
    // The return value is not checked; Ready and the counts carry the result.
    Generate(segment, spline, 2000, shape);
    EXPECT_TRUE(segment.Ready);
    EXPECT_LE(segment.VertexCount, SplineMaxVertices);
    EXPECT_LE(segment.IndexCount, SplineMaxIndices);
    EXPECT_GT(segment.IndexCount, 0);
  }
}

TEST_F(SplineSegmentTest, PickHitsTheMeshWithinTheDistance) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TSplineSegment segment;
  ASSERT_EQ(Generate(segment, spline, 20, Straight()), D3D_OK);
  // The mesh sits 100 m along x in the world, so pick points are given in world coordinates.
  D3DXMatrixTranslation(&segment.Placement, 100, 0, 0);
  segment.World = segment.Placement;

  const Vector3f down{0, -1, 0};
  DWORD face = 99;
  float distance = 0;
  EXPECT_TRUE(segment.Pick({100 + 5, 10, 15}, down, -1, &face, distance));
  // The ray starts at height 10 above the sidewalk top at 0.15, giving 9.85.
  EXPECT_FLOAT_EQ(distance, 10 - 0.15f);
  // Face numbers from 4 up are sidewalk faces, because of the subset order checked above.
  EXPECT_GE(face, 4u);  // a sidewalk face
  EXPECT_TRUE(segment.Pick({100, 10, 5}, down, -1, nullptr, distance));
  EXPECT_FLOAT_EQ(distance, 10);
  // Beside the mesh, above the gap of the box, and too far away.
  EXPECT_FALSE(segment.Pick({100 - 4, 10, 5}, down, -1, &face, distance));
  EXPECT_FALSE(segment.Pick({5, 10, 5}, down, -1, &face, distance));
  EXPECT_FALSE(segment.Pick({100, 100, 5}, down, 50, &face, distance));
  EXPECT_TRUE(segment.Pick({100, 100, 5}, down, 95, &face, distance));
  TSplineSegment empty;
  // A segment with no mesh never reports a hit.
  EXPECT_FALSE(empty.Pick({0, 10, 0}, down, -1, &face, distance));
}

TEST_F(SplineSegmentTest, VisibilityNeedsTheViewRangeAndTheFrustum) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TSplineSegment segment;
  ASSERT_EQ(Generate(segment, spline, 20, Straight()), D3D_OK);
  Matrix4f view, projection;
  const Vector3f eye{0, 30, -30}, at{0, 0, 10}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1, 0.1f, 5000);
  context_.ViewFrustum = BuildViewFrustum(view, projection);

  struct Case {
    float viewRange;
    float placeZ;
    bool visible;
    const char* what;
  };
  // The camera sits at z -30 looking along +z. A placement at 3000 lies beyond the 2000 range, one
  // at -200 lies behind the camera, and a ViewRange of 0 hides the segment even when it is in
  // view.
  const Case cases[] = {
      {2000, 0, true, "in view"},
      {2000, 3000, false, "beyond the view range"},
      {2000, -200, false, "behind the camera"},
      {0, 0, false, "no view range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context_.ViewRange = c.viewRange;
    D3DXMatrixTranslation(&segment.Placement, 0, 0, c.placeZ);
    segment.World = segment.Placement;
    segment.UpdateVisibility();
    EXPECT_EQ(segment.Visible, c.visible);
    EXPECT_FLOAT_EQ(segment.CameraDistance, std::fabs(c.placeZ));
  }
  // ViewRange goes back to 0, the value the other tests start from.
  context_.ViewRange = 0;
}

TEST_F(SplineSegmentTest, RenderUsesLightOneWithoutAmbientLight) {
  TSplineObject spline(&context_, "street.sli", SmallStreet);
  TSplineSegment segment;
  ASSERT_EQ(Generate(segment, spline, 20, Straight()), D3D_OK);
  Matrix4f view, projection;
  const Vector3f eye{0, 30, -30}, at{0, 0, 10}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1, 0.1f, 5000);
  context_.ViewFrustum = BuildViewFrustum(view, projection);
  context_.ViewRange = 2000;
  // Light 0 and white ambient light are switched on first, so the checks below show that Render
  // changed them.
  context_.D3DDevice->LightEnable(0, TRUE);
  context_.D3DDevice->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  context_.D3DDevice->BeginScene();
  segment.Render(false);
  context_.D3DDevice->EndScene();
  context_.ViewRange = 0;
  BOOL enabled = TRUE;
  context_.D3DDevice->GetLightEnable(0, &enabled);
  EXPECT_FALSE(enabled);
  context_.D3DDevice->GetLightEnable(1, &enabled);
  EXPECT_TRUE(enabled);
  // After Render, light 0 is off, light 1 is on and the ambient light is 0, whatever was set
  // before.
  EXPECT_EQ(context_.D3DDevice->State().Render(D3DRS_AMBIENT), 0u);
  EXPECT_TRUE(segment.Visible);
}

}  // namespace zarv::engine
