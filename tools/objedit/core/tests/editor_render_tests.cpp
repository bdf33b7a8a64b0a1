// The editor's frame with an object, on the recording backend: what is cleared, which
// texture and fill mode each strip is drawn with, where the markers go, what the overlay
// adds, that strip meshes are generated once, and picking as a function of the last frame.
#include "tools/objedit/core/editor_render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/testing/render_test_support.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "tools/objedit/core/render_command.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

const std::string DemoFolder = ToContentPath(std::string(ZARV_SOURCE_DIR) + "/demo/");

class FrameRecorder : public rendertest::RecordingBackend {
 public:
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

// One path line of a .sco: x, y (north), height, heading, radius, length, grades, type,
// width, direction, blinker.
std::string PathBlock(float x, float north, float heading, float length, int type, int direction) {
  std::string text = "[path]\r\n";
  for (float value : {x, north, 0.0f, heading, 0.0f, length, 0.0f, 0.0f}) text += FloatToStr(value) + "\r\n";
  text += std::to_string(type) + "\r\n3.5\r\n" + std::to_string(direction) + "\r\n0\r\n\r\n";
  return text;
}

// Cars one way at the origin, people both ways 10 m east, and a type no texture exists for.
const std::string ThreePaths =
    PathBlock(0, 0, 0, 10, 0, 0) + PathBlock(10, 0, 90, 5, 1, 2) + PathBlock(-10, 5, 0, 4, 7, 0);

class EditorRender : public rendertest::ContentFolderTest {
 protected:
  void SetUp() override {
    ContentFolderTest::SetUp();
    auto backend = std::make_unique<FrameRecorder>();
    recorder_ = backend.get();
    context_.D3DDevice = rendertest::NewTestDevice(std::move(backend), 64, 48);
    PrepareEditorDevice(context_);
    for (const char* name : PathTextureNames) CopyFromDemo(name);
    for (const char* name :
         {"helper\\path.sli", "texture\\path_strip.bmp", "helper\\ks.x", "texture\\helper_ks.bmp"})
      CopyFromDemo(name);
    assets_ = LoadEditorAssets(context_, ToContentPath(root_.string()));
    ASSERT_TRUE(assets_->Problems.empty()) << ::testing::PrintToString(assets_->Problems);
    ASSERT_TRUE(document_->LoadFromText(ThreePaths, "three.sco", assets_->TemplateList));
    // Straight down from 40 m onto the origin.
    view_.Camera.Camera().Pitch = -90.0f;
    view_.Camera.Camera().Distance = 40.0f;
  }
  void TearDown() override {
    // Meshes and the document's segments before the definitions and textures they use.
    cache_ = {};
    document_.reset();
    assets_.reset();
    for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    context_.MaterialManager.reset();
    context_.TextureManager.reset();
    context_.BumpTextureManager.reset();
    ContentFolderTest::TearDown();
  }
  void CopyFromDemo(const std::string& relativeName) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(DemoFolder + relativeName, bytes)) << relativeName;
    WriteFile(relativeName, bytes);
  }
  bool Render(int tab = ViewTab, bool blink = false) {
    recorder_->Draws.clear();
    recorder_->Clears.clear();
    return RenderEditorFrame(cache_, *document_, overlay_, view_, *assets_,
                             TFrameRequest{64, 48, tab, blink});
  }
  IDirect3DBaseTexture9* PathTexture(int index) {
    IDirect3DTexture9* texture = nullptr;
    context_.TextureManager->GetD3DTexture(assets_->PathTextures[static_cast<size_t>(index)], texture);
    return texture;
  }
  // The draws whose world matrix moves to (x, z), markers left out (their meshes have
  // the marker's index count).
  std::vector<const rendertest::RecordingBackend::Draw*> DrawsAt(float x, float z) {
    std::vector<const rendertest::RecordingBackend::Draw*> found;
    for (const auto& draw : recorder_->Draws) {
      if (draw.Indices.size() == MarkerIndexCount()) continue;
      if (std::abs(draw.State.World.m41 - x) < 1e-4f && std::abs(draw.State.World.m43 - z) < 1e-4f)
        found.push_back(&draw);
    }
    return found;
  }
  size_t MarkerIndexCount() const { return assets_->MarkerMesh->Mesh->GetNumFaces() * 3; }

  FrameRecorder* recorder_ = nullptr;
  std::unique_ptr<TEditorAssets> assets_;
  std::unique_ptr<TEditorDocument> document_ = std::make_unique<TEditorDocument>();
  TEditorOverlay overlay_;
  TEditorView view_;
  TEditorRenderCache cache_;
};

// --render draws the object, not an editing session: no path shows as selected.
TEST_F(EditorRender, APictureOfTheObjectSelectsNothing) {
  ASSERT_EQ(document_->SelectedPath, 0);
  ASSERT_EQ(document_->PathDisplays.Strips[0].LateralScale, 3.5f);
  TEditorOverlay overlay;
  ShowDocumentAsPicture(*document_, overlay);
  EXPECT_EQ(document_->SelectedPath, -1);
  for (const TPathStrip& strip : document_->PathDisplays.Strips)
    EXPECT_EQ(strip.LateralScale, NarrowPathWidth);
  // Open ends are marked as the editor marks them.
  EXPECT_FALSE(overlay.MarkerColors.empty());
}

// A marker is hit where it is drawn: close up, further from its centre than the smallest
// square reaches.
TEST_F(EditorRender, MarkersAreHitAsFarAsTheMarkerMeshReaches) {
  const float radius = MarkerMeshRadius(assets_->MarkerMesh.get());
  EXPECT_GT(radius, 0.1f);
  EXPECT_EQ(MarkerMeshRadius(nullptr), 0.0f);
  view_.Camera.Camera().Distance = 8.0f;
  ASSERT_TRUE(Render());
  ASSERT_FALSE(view_.MarkerScreenPositions.empty());
  EXPECT_GT(view_.MarkerScreenPositions[0].HitRadius, MinMarkerHitPixels / 2);
}

TEST_F(EditorRender, ClearsGreyAndDrawsEveryStripWithItsPathTexture) {
  ASSERT_TRUE(Render());
  ASSERT_EQ(recorder_->Clears.size(), 1u);
  EXPECT_EQ(recorder_->Clears[0].Colour, D3DCOLOR_XRGB(128, 128, 128));
  EXPECT_EQ(recorder_->Clears[0].Z, 1.0f);
  EXPECT_EQ(recorder_->Clears[0].Flags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));

  ASSERT_EQ(cache_.PathStrips.Meshes().size(), 3u);
  const auto cars = DrawsAt(0, 0);
  ASSERT_FALSE(cars.empty());
  EXPECT_EQ(cars[0]->State.Textures[0], PathTexture(0));  // cars, one way
  const auto people = DrawsAt(10, 0);
  ASSERT_FALSE(people.empty());
  EXPECT_EQ(people[0]->State.Textures[0], PathTexture(3));  // people, both ways
  // Turned to the east: the strip's length runs along +x.
  EXPECT_NEAR(people[0]->State.World.m31, 1.0f, 1e-6f);
  // A type without helper texture is drawn, untextured, and nothing reads past the eight.
  const auto unknown = DrawsAt(-10, 5);
  ASSERT_FALSE(unknown.empty());
  EXPECT_EQ(unknown[0]->State.Textures[0], nullptr);
  EXPECT_EQ(unknown[0]->State.Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));
  for (const auto* draw : {cars[0], people[0], unknown[0]}) {
    // Pulled towards the camera, so the strips show on the road surfaces they lie on.
    EXPECT_EQ(draw->State.RenderFloat(D3DRS_DEPTHBIAS), PathDepthBias);
    EXPECT_EQ(draw->State.RenderFloat(D3DRS_SLOPESCALEDEPTHBIAS), PathSlopeDepthBias);
    EXPECT_EQ(draw->State.Render(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(draw->State.Render(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
  }
  // The camera's matrices went to the device and were kept for picking.
  EXPECT_EQ(cars[0]->State.View.m11, view_.LastFrame.View.m11);
  EXPECT_EQ(cars[0]->State.Projection.m22, view_.LastFrame.Projection.m22);
}

TEST_F(EditorRender, TheSelectedPathIsWireframeOnlyWhenItsTabShowsAndTheBlinkIsOn) {
  struct Case {
    int Tab;
    int Selected;
    bool Blink;
    bool Wireframe;
  };
  const Case cases[] = {{PathEditTab, 0, true, true},  {PathEditTab, 0, false, false},
                        {ViewTab, 0, true, false},     {TemplatesTab, 0, true, false},
                        {PathEditTab, 1, true, false}, {PathEditTab, -1, true, false}};
  for (const Case& c : cases) {
    document_->SelectedPath = c.Selected;
    document_->RebuildPathDisplays();
    ASSERT_TRUE(Render(c.Tab, c.Blink));
    // Path 0 starts at the origin; the selected path is drawn at its true width.
    const auto draws = DrawsAt(0, 0);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0]->State.Render(D3DRS_FILLMODE),
              static_cast<DWORD>(c.Wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID))
        << "tab " << c.Tab << " selected " << c.Selected << " blink " << c.Blink;
    // Path 2 is never selected: solid whatever came before it.
    for (const auto* other : DrawsAt(-10, 5))
      EXPECT_EQ(other->State.Render(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
  }
  EXPECT_TRUE(DrawnAsWireframe(TFrameRequest{1, 1, TemplatesTab, true}, TemplatesTab, 2, 2));
  EXPECT_FALSE(DrawnAsWireframe(TFrameRequest{1, 1, PathEditTab, true}, TemplatesTab, 2, 2));
}

TEST_F(EditorRender, AMarkerAtEveryPathEndAndAnUntexturedOneAtTheOrigin) {
  ASSERT_TRUE(Render());
  const std::vector<TPathMarker>& markers = document_->PathDisplays.Markers;
  ASSERT_EQ(markers.size(), 6u);
  // Path 1 runs 5 m east from (10, 0): its end marker at (15, 0) faces back west (270).
  const TPathMarker& end = markers[3];
  EXPECT_NEAR(end.Position.x, 15.0f, 1e-4f);
  EXPECT_NEAR(end.Heading, 270.0f, 1e-3f);
  const size_t markerIndices = MarkerIndexCount();
  std::vector<const rendertest::RecordingBackend::Draw*> markerDraws;
  for (const auto& draw : recorder_->Draws) {
    if (draw.Indices.size() == markerIndices) markerDraws.push_back(&draw);
  }
  ASSERT_EQ(markerDraws.size(), markers.size() + 1);
  for (size_t i = 0; i < markers.size(); ++i) {
    const DeviceState& state = markerDraws[i]->State;
    EXPECT_NEAR(state.World.m41, markers[i].Position.x, 1e-4f) << i;
    EXPECT_NEAR(state.World.m43, markers[i].Position.z, 1e-4f) << i;
    // Turned by the heading about y: the marker's +z points along the heading.
    const float heading = DegToRad(markers[i].Heading);
    EXPECT_NEAR(state.World.m31, std::sin(heading), 1e-5f) << i;
    EXPECT_NEAR(state.World.m33, std::cos(heading), 1e-5f) << i;
    EXPECT_NE(state.Textures[0], nullptr) << i;
  }
  const DeviceState& origin = markerDraws.back()->State;
  EXPECT_EQ(origin.World.m41, 0.0f);
  EXPECT_EQ(origin.World.m11, 1.0f);
  EXPECT_EQ(origin.Textures[0], nullptr);
}

TEST_F(EditorRender, StripMeshesAreGeneratedOnlyWhenThePathsChange) {
  ASSERT_TRUE(Render());
  ASSERT_TRUE(Render(PathEditTab, true));
  EXPECT_EQ(cache_.PathStrips.Generations(), 1u);
  document_->Object->CrossingPaths[1].Length = 8;
  document_->RebuildPathDisplays();
  ASSERT_TRUE(Render());
  EXPECT_EQ(cache_.PathStrips.Generations(), 2u);
  // A rebuild that changes nothing keeps the meshes.
  document_->RebuildPathDisplays();
  ASSERT_TRUE(Render());
  EXPECT_EQ(cache_.PathStrips.Generations(), 2u);
}

TEST_F(EditorRender, TheOverlayColoursStripsAndMarkersAndAddsGhostsAndLines) {
  overlay_.StripColors = {std::nullopt, D3DCOLOR_XRGB(255, 0, 0)};
  overlay_.MarkerColors = {D3DCOLOR_XRGB(0, 0, 255)};
  overlay_.GhostStrips = {document_->PathDisplays.Strips[0]};
  overlay_.GhostStrips[0].Placement = PlacementMatrix(Vector3f{3, 0, 5}, 0);
  overlay_.Lines = {TOverlayLine{Vector3f{0, 0, 30}, Vector3f{5, 0, 30}, D3DCOLOR_XRGB(255, 255, 0)}};
  ASSERT_TRUE(Render());

  const auto coloured = DrawsAt(10, 0);
  ASSERT_FALSE(coloured.empty());
  EXPECT_EQ(coloured[0]->State.Textures[0], nullptr);
  EXPECT_EQ(coloured[0]->State.Stage(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TFACTOR));
  EXPECT_EQ(coloured[0]->State.Render(D3DRS_TEXTUREFACTOR), D3DCOLOR_XRGB(255, 0, 0));
  EXPECT_EQ(DrawsAt(0, 0)[0]->State.Textures[0], PathTexture(0));

  const size_t markerIndices = MarkerIndexCount();
  const rendertest::RecordingBackend::Draw* firstMarker = nullptr;
  for (const auto& draw : recorder_->Draws) {
    if (draw.Indices.size() == markerIndices) {
      firstMarker = &draw;
      break;
    }
  }
  ASSERT_NE(firstMarker, nullptr);
  EXPECT_EQ(firstMarker->State.Render(D3DRS_TEXTUREFACTOR), D3DCOLOR_XRGB(0, 0, 255));
  EXPECT_EQ(firstMarker->State.Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));

  const auto ghost = DrawsAt(3, 5);
  ASSERT_FALSE(ghost.empty());
  EXPECT_EQ(ghost[0]->State.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(ghost[0]->State.Render(D3DRS_TEXTUREFACTOR) >> 24, GhostStripAlpha);
  EXPECT_EQ(cache_.GhostStrips.Meshes().size(), 1u);

  // The line is the frame's last draw, in its colour.
  const auto& last = recorder_->Draws.back();
  EXPECT_EQ(last.State.Render(D3DRS_TEXTUREFACTOR), D3DCOLOR_XRGB(255, 255, 0));
  EXPECT_EQ(last.Indices.size(), 24u);
}

TEST_F(EditorRender, AGhostWithAColourIsDrawnInItInsteadOfItsTextures) {
  overlay_.GhostStrips = {document_->PathDisplays.Strips[0]};
  overlay_.GhostStrips[0].Placement = PlacementMatrix(Vector3f{3, 0, 5}, 0);
  overlay_.GhostColor = D3DCOLOR_XRGB(200, 60, 255);
  ASSERT_TRUE(Render());
  const auto ghost = DrawsAt(3, 5);
  ASSERT_FALSE(ghost.empty());
  EXPECT_EQ(ghost[0]->State.Textures[0], nullptr);
  EXPECT_EQ(ghost[0]->State.Stage(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TFACTOR));
  EXPECT_EQ(ghost[0]->State.Render(D3DRS_TEXTUREFACTOR), D3DCOLOR_ARGB(GhostStripAlpha, 200, 60, 255));
  EXPECT_EQ(ghost[0]->State.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(EditorRender, HoverAndPickWorkOnTheLastFrame) {
  ASSERT_TRUE(Render());
  const std::vector<Vector3f> positions = MarkerPositions(*document_);
  const std::vector<TScreenPosition> expected = ProjectMarkersToScreen(view_.LastFrame, positions);
  ASSERT_EQ(view_.MarkerScreenPositions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(view_.MarkerScreenPositions[i].X, expected[i].X);
    EXPECT_EQ(view_.MarkerScreenPositions[i].Y, expected[i].Y);
  }
  // Path 1's start marker (index 2) at (10, 0, 0): the pointer 2 px away hovers it, one beyond
  // its drawn reach does not.
  const TScreenPosition start = view_.MarkerScreenPositions[2];
  ASSERT_TRUE(start.Visible);
  EXPECT_EQ(view_.MouseMove(start.X + 2, start.Y - 2, {}), TViewCursor::Hand);
  EXPECT_EQ(view_.HoveredMarkers, std::vector<size_t>{2});
  EXPECT_EQ(view_.MouseMove(start.X, start.Y + start.HitRadius + 1, {}), TViewCursor::Arrow);
  EXPECT_TRUE(view_.HoveredMarkers.empty());
  // The ground point under the pointer: straight down, so the ray meets the ground there.
  view_.MouseMove(start.X, start.Y, {});
  ASSERT_TRUE(view_.GroundPoint);
  EXPECT_NEAR(view_.GroundPoint->x, 10.0f, 0.7f);
  EXPECT_NEAR(view_.GroundPoint->z, 0.0f, 0.7f);

  // Seen from just beside the markers, looking away: the ones behind are never hovered.
  view_.Camera.Camera().Pitch = 0.0f;
  view_.Camera.Camera().Distance = 0.5f;
  view_.Camera.Camera().Target = Vector3f{0, 0, 30};
  ASSERT_TRUE(Render());
  for (size_t i = 0; i < view_.MarkerScreenPositions.size(); ++i) {
    EXPECT_FALSE(view_.MarkerScreenPositions[i].Visible) << i;
    EXPECT_EQ(view_.MarkerScreenPositions[i].X, -1000);
  }
}

TEST_F(EditorRender, ALostDeviceEndsTheFrameBeforeTheScreenPositions) {
  recorder_->SetDeviceLost(true);
  view_.MarkerScreenPositions = {{1, 2, true}};
  EXPECT_FALSE(Render());
  EXPECT_EQ(view_.MarkerScreenPositions.size(), 1u);
}

TEST_F(EditorRender, WithoutAnObjectTheFrameIsTheEmptyOne) {
  TEditorDocument empty;
  recorder_->Draws.clear();
  ASSERT_TRUE(
      RenderEditorFrame(cache_, empty, overlay_, view_, *assets_, TFrameRequest{64, 48, ViewTab, false}));
  // Only the axis marker at the origin.
  ASSERT_FALSE(recorder_->Draws.empty());
  for (const auto& draw : recorder_->Draws) EXPECT_EQ(draw.Indices.size(), MarkerIndexCount());
  EXPECT_TRUE(cache_.PathStrips.Meshes().empty());
}

}  // namespace
}  // namespace zarv::tools::objedit
