/*
 * Draws one editor frame for a loaded object inside one scene, in this order: the model, the
 * template segments, the path strips, the path markers, the ghost of a pending completion, and the
 * overlay lines. TStripMeshes keeps the strips it last built and regenerates every mesh only when
 * the strip list, any field of a strip, or the strip spline changes. Each stage sets the stage-0
 * texture and colour states it needs, and PrepareRenderStates resets states between stages because
 * the model and the other stages leave their own behind. Overlay colours replace textures by strip
 * or marker index, and the selected item blinks as wireframe through DrawnAsWireframe.
 */
#include "tools/objedit/core/editor_render.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Exact float equality: any change, however small, counts as different and triggers a rebuild.
bool SameCoordSystem(const TCoordSystem& a, const TCoordSystem& b) {
  return a.Radius == b.Radius && a.HalfGradeChange == b.HalfGradeChange && a.Grade == b.Grade &&
         a.Cant == b.Cant && a.CantChange == b.CantChange && a.HalfCantWidth == b.HalfCantWidth;
}

bool SameMatrix(const Matrix4f& a, const Matrix4f& b) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (a.At(row, column) != b.At(row, column)) return false;
    }
  }
  return true;
}

// Everything a strip's mesh and texture are made from.
bool SameStrip(const TPathStrip& a, const TPathStrip& b) {
  return SameCoordSystem(a.CoordSystem, b.CoordSystem) && a.Length == b.Length &&
         SameMatrix(a.Placement, b.Placement) && a.OffsetX == b.OffsetX && a.OffsetY == b.OffsetY &&
         a.TextureScaleU == b.TextureScaleU && a.TextureScaleV == b.TextureScaleV &&
         a.LateralScale == b.LateralScale && a.HeightScale == b.HeightScale &&
         a.TextureIndex == b.TextureIndex;
}

// Lists of different lengths differ outright; otherwise items are compared by position, so a
// reordered list also rebuilds.
bool SameStrips(const std::vector<TPathStrip>& a, const std::vector<TPathStrip>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameStrip(a[i], b[i])) return false;
  }
  return true;
}

std::unique_ptr<TSplineSegment> GenerateStripMesh(TRenderContext& context, const TPathStrip& strip,
                                                  TSplineObject* stripSpline) {
  auto mesh = std::make_unique<TSplineSegment>();
  mesh->Length = strip.Length;
  mesh->TexOffset = 0;
  // The mesh keeps the strip spline pointer, and TStripMeshes::Update rebuilds when that pointer
  // changes.
  mesh->Spline = stripSpline;
  mesh->Placement = strip.Placement;
  mesh->SetWorld(strip.Placement);
  // Without a strip spline, the segment is placed but its geometry is not generated.
  if (stripSpline) {
    mesh->Generate(context, std::make_unique<TCoordSystem>(strip.CoordSystem), false, strip.OffsetX,
                   strip.OffsetY, strip.TextureScaleU, strip.TextureScaleV, strip.LateralScale,
                   strip.HeightScale);
  }
  return mesh;
}

int32_t StripTexture(const TPathStrip& strip, const TEditorAssets& assets) {
  // The index is checked against the eight textures here too: a strip built elsewhere may
  // carry any number.
  if (strip.TextureIndex < 0 || strip.TextureIndex >= static_cast<int>(assets.PathTextures.size())) return -1;
  return assets.PathTextures[static_cast<size_t>(strip.TextureIndex)];
}

// An index the manager does not accept, such as -1, yields a null texture, which UseTextureColours
// turns into the plain vertex colour.
IDirect3DTexture9* TextureOf(TRenderContext& context, int32_t textureIndex) {
  IDirect3DTexture9* texture = nullptr;
  if (context.TextureManager && context.TextureManager->IsValidIndex(textureIndex))
    context.TextureManager->GetD3DTexture(textureIndex, texture);
  return texture;
}

DWORD FloatBits(float value) {
  DWORD result = 0;
  // Direct3D takes float render states such as depth bias as a DWORD holding the float's bits, so
  // the value is copied bit for bit rather than converted.
  std::memcpy(&result, &value, sizeof(result));
  return result;
}

// Paths lie exactly on the road surfaces of the templates and models: pulled towards the
// camera by a few depth steps they show on top instead of flickering through them.
void PullPathsForward(TRenderContext& context, bool on) {
  context.D3DDevice->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(on ? PathDepthBias : 0.0f));
  // Both biases return to 0 after the paths, so the markers and later draws sit at their true
  // depth.
  context.D3DDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(on ? PathSlopeDepthBias : 0.0f));
}

void SetFillMode(TRenderContext& context, bool wireframe) {
  context.D3DDevice->SetRenderState(D3DRS_FILLMODE, wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void PrepareRenderStates(TRenderContext& context) {
  if (context.MaterialManager) context.MaterialManager->ResetRenderStates();
  context.D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  SetFillMode(context, false);
}

// Stage 0 draws the texture (or, without one, the plain vertex colour) ...
void UseTextureColours(TRenderContext& context, IDirect3DTexture9* texture) {
  context.D3DDevice->SetTexture(0, texture);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // With a texture, the colour is the texture times the vertex colour and the alpha comes from the
  // texture. Without one, stage 0 passes the vertex colour through and alpha is disabled.
  context.D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, texture ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
}

// ... or one colour for everything.
void UsePlainColour(TRenderContext& context, D3DCOLOR colour) {
  context.D3DDevice->SetTexture(0, nullptr);
  // The colour goes into the texture factor, which stage 0 then uses for both colour and alpha.
  context.D3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR, colour);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  context.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void DrawTemplateSegments(TRenderContext& context, TEditorDocument& document, const TFrameRequest& request) {
  for (size_t i = 0; i < document.TemplateSegments.size(); ++i) {
    TSplineSegment& segment = *document.TemplateSegments[i];
    if (!segment.Ready) continue;
    // Each segment sets its own world matrix before drawing, since the device keeps whichever one
    // was set last.
    segment.SetWorld(segment.Placement);
    SetFillMode(context,
                DrawnAsWireframe(request, TemplatesTab, document.SelectedTemplate, static_cast<int>(i)));
    segment.Render(true);
  }
  // Switched back to solid so a blinking selection does not leave later draws in wireframe.
  SetFillMode(context, false);
}

std::optional<D3DCOLOR> ColourAt(const std::vector<std::optional<D3DCOLOR>>& colours, size_t index) {
  // An index past the end of a short or empty colour list gives no colour, so that item keeps its
  // texture.
  return index < colours.size() ? colours[index] : std::nullopt;
}

void DrawPathStrips(TRenderContext& context, const TStripMeshes& strips, const TEditorDocument& document,
                    const TEditorOverlay& overlay, const TFrameRequest& request) {
  PullPathsForward(context, true);
  // The meshes follow the order of document.PathDisplays.Strips, so index i selects both the
  // overlay colour and the selection test.
  for (size_t i = 0; i < strips.Meshes().size(); ++i) {
    TSplineSegment& mesh = *strips.Meshes()[i];
    if (!mesh.Ready) continue;
    if (const std::optional<D3DCOLOR> colour = ColourAt(overlay.StripColors, i)) {
      UsePlainColour(context, *colour);
    } else {
      UseTextureColours(context, TextureOf(context, strips.Textures()[i]));
    }
    // Only crossing paths are selected on the path tab; the template paths follow them.
    SetFillMode(context, DrawnAsWireframe(request, PathEditTab, document.SelectedPath, static_cast<int>(i)));
    mesh.Render(false);
  }
  SetFillMode(context, false);
  PullPathsForward(context, false);
}

// Textured, or all in `colour` when the overlay gives one.
void DrawGhostStrips(TRenderContext& context, const TStripMeshes& ghosts,
                     const std::optional<D3DCOLOR>& colour) {
  if (ghosts.Meshes().empty()) return;
  PullPathsForward(context, true);
  // Ghosts blend over what is already drawn and write no depth, so the overlay lines drawn
  // afterwards still show through them.
  context.D3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  context.D3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  context.D3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  context.D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  const D3DCOLOR tint = colour ? *colour : D3DCOLOR_XRGB(255, 255, 255);
  context.D3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR,
                                    (tint & 0x00FFFFFFu) | (DWORD{GhostStripAlpha} << 24));
  for (size_t i = 0; i < ghosts.Meshes().size(); ++i) {
    TSplineSegment& mesh = *ghosts.Meshes()[i];
    if (!mesh.Ready) continue;
    // An overlay colour suppresses the textures entirely. Alpha always comes from the texture
    // factor, so every ghost is equally translucent.
    IDirect3DTexture9* texture = colour ? nullptr : TextureOf(context, ghosts.Textures()[i]);
    context.D3DDevice->SetTexture(0, texture);
    context.D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, texture ? D3DTA_TEXTURE : D3DTA_TFACTOR);
    context.D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    context.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    context.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    mesh.Render(false);
  }
  context.D3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // Blending is switched off and depth writes restored before the overlay lines that follow.
  context.D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  PullPathsForward(context, false);
}

// The marker's textured look: its material once for all markers when it has only one
// (most of a frame's draws are markers; applying the material each time doubled their
// cost), else with every draw.
class TMarkerLook {
 public:
  TMarkerLook(TRenderContext& context, TD3DMeshFileObject& marker) : context_(context), marker_(marker) {}
  void Draw(const TPathMarker& at) {
    // The shortcut needs a material manager and exactly one material; otherwise each draw resets
    // the states and the mesh applies its own materials.
    const bool shared = context_.MaterialManager && marker_.Materials.size() == 1;
    if (!shared) {
      PrepareRenderStates(context_);
      DrawMarker(marker_, at.Position, at.Heading, true);
      return;
    }
    // The states and the single material are applied once, and later markers reuse them until
    // Forget is called.
    if (!applied_) {
      PrepareRenderStates(context_);
      context_.MaterialManager->ApplyMaterial(marker_.Materials[0], nullptr);
      applied_ = true;
    }
    DrawMarkerWithCurrentStates(marker_, at.Position, at.Heading);
  }
  // Something else changed the device's states.
  void Forget() { applied_ = false; }

 private:
  TRenderContext& context_;
  TD3DMeshFileObject& marker_;
  bool applied_ = false;
};

void DrawMarkers(TRenderContext& context, TEditorAssets& assets, const TEditorDocument& document,
                 const TEditorOverlay& overlay) {
  if (!assets.MarkerMesh) return;
  TMarkerLook look(context, *assets.MarkerMesh);
  const std::vector<TPathMarker>& markers = document.PathDisplays.Markers;
  for (size_t i = 0; i < markers.size(); ++i) {
    if (const std::optional<D3DCOLOR> colour = ColourAt(overlay.MarkerColors, i)) {
      UsePlainColour(context, *colour);
      DrawMarker(*assets.MarkerMesh, markers[i].Position, markers[i].Heading, false);
      // UsePlainColour changed stage 0, so the next textured marker has to apply its material
      // again.
      look.Forget();
    } else {
      look.Draw(markers[i]);
    }
  }
  // The origin marker is drawn last, untextured in plain vertex colour, after a state reset.
  PrepareRenderStates(context);
  UseTextureColours(context, nullptr);
  DrawMarker(*assets.MarkerMesh, Vector3f{0, 0, 0}, 0.0f, false);
}

struct TLineVertex {
  Vector3f Position;
};

// Two ribbons crossed along the line, so it shows from above and from the side.
void DrawLine(TRenderContext& context, const TOverlayLine& line) {
  const Vector3f along = line.To - line.From;
  const float horizontal = std::sqrt(along.x * along.x + along.z * along.z);
  const float half = OverlayLineWidth / 2;
  // Across the line in the ground plane; for a vertical line any horizontal direction.
  const Vector3f side = horizontal > 1e-6f
                            ? Vector3f{-along.z / horizontal * half, 0, along.x / horizontal * half}
                            : Vector3f{half, 0, 0};
  const Vector3f up{0, half, 0};
  // Vertices 0 to 3 form the flat ribbon built from side; vertices 4 to 7 form the upright ribbon
  // built from up.
  const std::array<TLineVertex, 8> vertices = {TLineVertex{line.From - side}, TLineVertex{line.From + side},
                                               TLineVertex{line.To + side},   TLineVertex{line.To - side},
                                               TLineVertex{line.From - up},   TLineVertex{line.From + up},
                                               TLineVertex{line.To + up},     TLineVertex{line.To - up}};
  // Both windings of each ribbon, so culling never hides it.
  static constexpr std::array<uint16_t, 24> Indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2,
                                                       4, 5, 6, 4, 6, 7, 4, 6, 5, 4, 7, 6};
  TriangleBatch batch;
  batch.Vertices = reinterpret_cast<const uint8_t*>(vertices.data());
  batch.VertexStride = sizeof(TLineVertex);
  batch.Fvf = D3DFVF_XYZ;
  batch.MinIndex = 0;
  batch.VertexRange = static_cast<UINT>(vertices.size());
  batch.Indices = Indices.data();
  batch.IndexCount = static_cast<UINT>(Indices.size());
  context.D3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR, line.Color);
  context.D3DDevice->DrawTriangles(batch);
}

void DrawOverlayLines(TRenderContext& context, const std::vector<TOverlayLine>& lines) {
  if (lines.empty()) return;
  // Overlay lines are given in world coordinates, so the world matrix left by the last mesh is
  // replaced with identity.
  context.D3DDevice->SetTransform(D3DTS_WORLD, &IdentityMatrix);
  for (const TOverlayLine& line : lines) {
    UsePlainColour(context, line.Color);
    DrawLine(context, line);
  }
}

}  // namespace

bool DrawnAsWireframe(const TFrameRequest& request, int itemTab, int selected, int item) {
  // All four must hold: the item's tab is shown, the blink is on, something is selected, and it is
  // this item. A selection below 0 never blinks.
  return request.ShownTab == itemTab && request.BlinkOn && selected >= 0 && selected == item;
}

void TStripMeshes::Update(TRenderContext& context, const std::vector<TPathStrip>& strips,
                          TSplineObject* stripSpline, const TEditorAssets& assets) {
  // any_ separates "never built" from "built empty", so the first update runs even for an empty
  // list and later identical updates are skipped.
  if (any_ && spline_ == stripSpline && SameStrips(built_, strips)) return;
  meshes_.clear();
  textures_.clear();
  for (const TPathStrip& strip : strips) {
    meshes_.push_back(GenerateStripMesh(context, strip, stripSpline));
    textures_.push_back(StripTexture(strip, assets));
  }
  built_ = strips;
  spline_ = stripSpline;
  any_ = true;
  // Counts rebuilds only; a skipped update leaves the count unchanged.
  ++generations_;
}

void TStripMeshes::Clear() {
  meshes_.clear();
  textures_.clear();
  built_.clear();
  spline_ = nullptr;
  // With any_ cleared, the next Update rebuilds even if the strips match the old ones.
  any_ = false;
}

std::vector<Vector3f> MarkerPositions(const TEditorDocument& document) {
  std::vector<Vector3f> positions;
  // Positions are kept in marker order, so EndFrame gets one position per marker.
  positions.reserve(document.PathDisplays.Markers.size());
  for (const TPathMarker& marker : document.PathDisplays.Markers) positions.push_back(marker.Position);
  return positions;
}

bool RenderEditorFrame(TEditorRenderCache& cache, TEditorDocument& document, const TEditorOverlay& overlay,
                       TEditorView& view, TEditorAssets& assets, const TFrameRequest& request) {
  if (!assets.Context || !assets.Context->D3DDevice) return false;
  TRenderContext& context = *assets.Context;
  if (!document.Instance) {
    // Without an object, the cached meshes are dropped, so the next object's strips are built
    // fresh.
    cache.PathStrips.Clear();
    cache.GhostStrips.Clear();
    return RenderFrameWithoutObject(view, assets, request.Width, request.Height);
  }
  TSplineObject* stripSpline = assets.StripSpline.get();
  // Both caches are refreshed before the scene begins; when the strips are unchanged, this costs
  // only the comparison.
  cache.PathStrips.Update(context, document.PathDisplays.Strips, stripSpline, assets);
  cache.GhostStrips.Update(context, overlay.GhostStrips, stripSpline, assets);

  context.D3DDevice->BeginScene();
  context.D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BackgroundColor, 1.0f, 0);
  // The camera first: the model's visibility test of this frame needs its frustum.
  view.BeginFrame(context, request.Width, request.Height);
  document.Instance->PrepareFrame();
  // States are reset before and after the model, because the model's render leaves its own states
  // behind.
  PrepareRenderStates(context);
  document.Instance->Render();

  PrepareRenderStates(context);
  DrawTemplateSegments(context, document, request);
  PrepareRenderStates(context);
  // The markers follow the strips with no reset between them; TMarkerLook and the plain-colour
  // branch set the states they need.
  DrawPathStrips(context, cache.PathStrips, document, overlay, request);
  DrawMarkers(context, assets, document, overlay);
  PrepareRenderStates(context);
  DrawGhostStrips(context, cache.GhostStrips, overlay.GhostColor);
  // Conflict marks are drawn with the same routine as the near-miss lines, after them.
  DrawOverlayLines(context, overlay.Lines);
  DrawOverlayLines(context, overlay.ConflictMarks);
  PrepareRenderStates(context);
  context.D3DDevice->SetTexture(0, nullptr);
  context.D3DDevice->EndScene();
  // A lost device returns false before EndFrame, so the view gets no marker positions for this
  // frame.
  if (context.D3DDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) return false;
  // EndFrame gets each marker's position and the mesh's ground radius, so the view can place the
  // markers on screen as the frame without an object does.
  view.EndFrame(MarkerPositions(document), MarkerMeshRadius(assets.MarkerMesh.get()));
  return true;
}

}  // namespace zarv::tools::objedit
