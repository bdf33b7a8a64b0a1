// One frame of the editor's view with an object: the model, the template segments, one
// strip per entry of the document's path displays, the markers, then what the tabs add
// (the overlay), and afterwards the markers' screen positions for hovering.
//
// The strips are meshes generated from the strip spline; generating them is the costly
// part of a frame, so they are kept between frames and built again only when the path
// displays (or the strip spline) changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/splines/spline_segment.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/editor_frame.h"
#include "tools/objedit/core/editor_overlay.h"
#include "tools/objedit/core/editor_view.h"

namespace zarv::tools::objedit {

// The tabs of the window, as far as drawing cares which one shows.
constexpr int PathEditTab = 0;
constexpr int ViewTab = 1;
constexpr int TemplatesTab = 2;

// How the frame is asked for: the panel's size, the tab that shows and the blink.
struct TFrameRequest {
  int Width = 0;
  int Height = 0;
  int ShownTab = ViewTab;
  bool BlinkOn = false;
};

// The selected item of a tab blinks as wireframe: only while its tab shows, it is the
// selected one and the blink is on.
bool DrawnAsWireframe(const TFrameRequest& request, int itemTab, int selected, int item);

// Path strips are drawn with this depth bias (of the depth range) and slope-scaled bias,
// so they show on the road surfaces they lie on.
constexpr float PathDepthBias = -4.0f / 16777216.0f;
constexpr float PathSlopeDepthBias = -2.0f;

// Ghost strips are drawn at this alpha (of 255).
constexpr uint8_t GhostStripAlpha = 128;
// Overlay lines are drawn as thin crossed ribbons this wide (metres).
constexpr float OverlayLineWidth = 0.15f;

// Meshes of a list of path strips, generated from the strip spline, reused while the
// strips stay the same.
class TStripMeshes {
 public:
  // Makes the meshes match the strips; does nothing when they already do.
  // The meshes are built on the context's device.
  void Update(engine::TRenderContext& context, const std::vector<TPathStrip>& strips,
              engine::TSplineObject* stripSpline, const TEditorAssets& assets);
  // One per strip; a strip without strip spline has an empty (never drawn) mesh.
  const std::vector<std::unique_ptr<engine::TSplineSegment>>& Meshes() const { return meshes_; }
  // The path texture of each strip (-1: drawn untextured).
  const std::vector<int32_t>& Textures() const { return textures_; }
  // How often the meshes were generated (for tests and diagnostics).
  uint64_t Generations() const { return generations_; }
  void Clear();

 private:
  std::vector<TPathStrip> built_;
  const engine::TSplineObject* spline_ = nullptr;
  bool any_ = false;
  std::vector<std::unique_ptr<engine::TSplineSegment>> meshes_;
  std::vector<int32_t> textures_;
  uint64_t generations_ = 0;
};

// What the frames keep between them: the strip meshes of the paths and of the ghost.
struct TEditorRenderCache {
  TStripMeshes PathStrips;
  TStripMeshes GhostStrips;
};

// The frame. Without an object it is the frame of RenderFrameWithoutObject. False when the
// device could not draw (no device, or lost); the screen positions then stay those of the
// last frame.
bool RenderEditorFrame(TEditorRenderCache& cache, TEditorDocument& document, const TEditorOverlay& overlay,
                       TEditorView& view, TEditorAssets& assets, const TFrameRequest& request);

// The positions of the document's markers, in marker order.
std::vector<engine::Vector3f> MarkerPositions(const TEditorDocument& document);

}  // namespace zarv::tools::objedit
