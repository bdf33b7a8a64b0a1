// The editor's drawing set-up that needs no object: the managers and device states of the
// first activation, the helper files (path textures, strip spline, marker mesh, template
// list), and the frame as it is drawn before an object is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_objects.h"
#include "engine/splines/spline_obj_man.h"
#include "engine/splines/spline_object.h"
#include "tools/objedit/core/editor_environment.h"
#include "tools/objedit/core/editor_view.h"

namespace zarv::tools::objedit {

// What the view draws paths and markers with; a missing or broken file leaves its item
// empty (drawn untextured or not at all).
struct TEditorAssets {
  // The context the assets were loaded for (not owned); the frames draw there.
  engine::TRenderContext* Context = nullptr;
  std::array<int32_t, PathTextureCount> PathTextures;  // in the main texture manager; -1 none
  std::unique_ptr<engine::TSplineObject> StripSpline;
  std::unique_ptr<engine::TD3DMeshFileObject> MarkerMesh;
  engine::TSplineObjMan TemplateList;
  // One line per helper file that could not be used, for the log.
  std::vector<std::string> Problems;
  // Said once when helper files come from the installed copy (InstalledHelpersNote).
  std::string InstalledNote;

  TEditorAssets() { PathTextures.fill(-1); }
};

constexpr uint8_t EditorTextureLoadAllowance = 10;

// Lighting off with the eight device lights of the context disabled; its texture managers
// and material manager are created when they do not exist yet; textures may load while
// frames draw (EditorTextureLoadAllowance); models are seen up to EditorViewRange.
void PrepareEditorDevice(engine::TRenderContext& context);
// Its counterpart at the end: the managers end, then the device and direct3D (when there is
// one) are released; both pointers are left empty.
void ReleaseEditorDevice(engine::TRenderContext& context, platform::IDirect3D9*& direct3D);
// A window's device with its render context, and the Direct3D it came from; when it goes,
// ReleaseEditorDevice lets go of the managers, the device and Direct3D in that order.
struct TEditorDevice {
  TEditorDevice() = default;
  TEditorDevice(const TEditorDevice&) = delete;
  TEditorDevice& operator=(const TEditorDevice&) = delete;
  ~TEditorDevice() { ReleaseEditorDevice(Context, Direct3D); }

  engine::TRenderContext Context;
  platform::IDirect3D9* Direct3D = nullptr;
  platform::D3DPRESENT_PARAMETERS PresentParameters{};
};

// Registers the path textures (names relative to the main folder, looked up in the
// context's folders) and loads the strip spline and the marker mesh from the main folder; a file the
// main folder lacks is taken from installedFolder when that has it (none when empty). Needs
// the managers of PrepareEditorDevice.
std::unique_ptr<TEditorAssets> LoadEditorAssets(engine::TRenderContext& context,
                                                const std::string& mainFolder,
                                                const std::string& installedFolder = {});

// Grey, as the editor's background.
constexpr platform::D3DCOLOR BackgroundColor = platform::D3DCOLOR_XRGB(128, 128, 128);

// The texture of a path strip (type and direction as a path stores them); none for values
// without a helper texture, which draw untextured.
int32_t PathTextureFor(const TEditorAssets& assets, int pathType, int direction);

// Draws the marker mesh turned by headingDegrees about the vertical axis at position;
// untextured when asked.
// How far the marker mesh reaches from its origin across the ground (it turns with the
// marker's heading): the farthest corner of its box. 0 without a mesh.
float MarkerMeshRadius(const engine::TD3DMeshFileObject* marker);
void DrawMarker(engine::TD3DMeshFileObject& marker, const engine::Vector3f& position, float headingDegrees,
                bool textured);
// The same with whatever material and textures the device has set.
void DrawMarkerWithCurrentStates(engine::TD3DMeshFileObject& marker, const engine::Vector3f& position,
                                 float headingDegrees);

// One frame without an object: grey background and the axis marker at the origin, so the
// camera can be turned and aimed before anything is loaded. Sets the view up (camera, pick
// ray, ground point) and the markers' screen positions as a frame with an object does.
// False when the device could not draw (no device, or lost).
bool RenderFrameWithoutObject(TEditorView& view, TEditorAssets& assets, int width, int height);

}  // namespace zarv::tools::objedit
