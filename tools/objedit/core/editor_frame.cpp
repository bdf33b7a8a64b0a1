/*
 * Sets up the editor's drawing that does not depend on an object: device states and managers, the
 * helper assets, the marker mesh's placement and reach, and the grey frame shown before an object
 * is loaded. LoadEditorAssets resolves the helper files through FindHelperFiles, then registers
 * the textures and loads the spline and mesh. Each failure becomes a problem line that is logged
 * rather than thrown, so the editor starts with whatever did load.
 */
#include "tools/objedit/core/editor_frame.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/log.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "tools/objedit/core/editor_document.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

constexpr DWORD DeviceLightCount = 8;

int32_t RegisterPathTexture(const TRenderContext& context, TTextureMan& textures, const char* name,
                            std::vector<std::string>& problems) {
  // A missing file is reported here and gets -1 instead of being handed to the texture manager.
  if (!context.Folders().FileExists(name)) {
    problems.push_back(std::string("Path texture \"") + name + "\" is missing");
    return -1;
  }
  return textures.GetTexture(name, false, false, false, false);
}

std::unique_ptr<TSplineObject> LoadStripSpline(TRenderContext& context, const std::string& fileName,
                                               std::vector<std::string>& problems) {
  // A missing spline and an unreadable one get different messages. A load exception becomes a
  // problem line, so start-up goes on without the strip spline.
  if (!context.Folders().FileExists(fileName)) {
    problems.push_back("Strip spline \"" + ToOsPath(fileName) + "\" is missing");
    return nullptr;
  }
  try {
    return std::make_unique<TSplineObject>(&context, nullptr, fileName);
  } catch (const std::exception& e) {
    problems.push_back("Strip spline \"" + ToOsPath(fileName) + "\": " + e.what());
    return nullptr;
  }
}

std::unique_ptr<TD3DMeshFileObject> LoadMarkerMesh(TRenderContext& context, const std::string& fileName,
                                                   std::vector<std::string>& problems) {
  auto mesh = std::make_unique<TD3DMeshFileObject>();
  bool loaded = false;
  try {
    // A missing file short-circuits the load and so ends in the "could not be loaded" message. The
    // mesh's textures are sought in a "texture" folder beside the mesh file.
    loaded = context.Folders().FileExists(fileName) &&
             mesh->Load(context, fileName, ExtractFilePath(fileName) + "texture\\");
  } catch (const std::exception& e) {
    problems.push_back("Marker mesh \"" + ToOsPath(fileName) + "\": " + e.what());
    return nullptr;
  }
  // A load that reports success but leaves no Mesh also counts as failed, since the draw functions
  // skip a marker without one.
  if (!loaded || !mesh->Mesh) {
    problems.push_back("Marker mesh \"" + ToOsPath(fileName) + "\" could not be loaded");
    return nullptr;
  }
  return mesh;
}

}  // namespace

void PrepareEditorDevice(TRenderContext& context) {
  if (IDirect3DDevice9* device = context.D3DDevice) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Lighting is switched off along with all eight device lights.
    for (DWORD light = 0; light < DeviceLightCount; ++light) device->LightEnable(light, FALSE);
  }
  // Managers are made only when missing, so a second call keeps the ones already in use.
  if (!context.TextureManager) context.TextureManager = std::make_unique<TTextureMan>(context);
  if (!context.BumpTextureManager) context.BumpTextureManager = std::make_unique<TTextureMan>(context);
  if (!context.MaterialManager) context.MaterialManager = std::make_unique<TMaterialMan>(context);
  // An object's textures load while its first frames draw, up to this many at a time.
  context.TextureLoadAllowance = EditorTextureLoadAllowance;
  context.ViewRange = EditorViewRange;
}

void ReleaseEditorDevice(TRenderContext& context, IDirect3D9*& direct3D) {
  ReleaseDirect3D(context, direct3D);
}

std::unique_ptr<TEditorAssets> LoadEditorAssets(TRenderContext& context, const std::string& mainFolder,
                                                const std::string& installedFolder) {
  auto assets = std::make_unique<TEditorAssets>();
  assets->Context = &context;
  assets->TemplateList.Context = &context;
  const THelperFiles files = FindHelperFiles(mainFolder, installedFolder);
  // Without a texture manager, no textures are registered and every slot keeps the -1 the
  // constructor filled in.
  if (context.TextureManager) {
    for (size_t i = 0; i < files.PathTextures.size(); ++i)
      assets->PathTextures[i] = RegisterPathTexture(context, *context.TextureManager,
                                                    files.PathTextures[i].c_str(), assets->Problems);
  }
  assets->StripSpline = LoadStripSpline(context, files.StripSpline, assets->Problems);
  assets->MarkerMesh = LoadMarkerMesh(context, files.MarkerMesh, assets->Problems);
  assets->InstalledNote = InstalledHelpersNote(files);
  // The note is logged as information and each problem as a warning; nothing is thrown.
  if (!assets->InstalledNote.empty()) WriteLog(assets->InstalledNote, LogLevel::Information);
  for (const std::string& problem : assets->Problems) WriteLog(problem, LogLevel::Warning);
  return assets;
}

int32_t PathTextureFor(const TEditorAssets& assets, int pathType, int direction) {
  const std::optional<int> index = PathTextureIndex(pathType, direction);
  // Returns -1 for combinations that have no texture; a valid slot may also hold -1 when its file
  // was missing.
  return index ? assets.PathTextures[static_cast<size_t>(*index)] : -1;
}

namespace {

// One mesh serves every marker: each draw moves it to its place first.
void PlaceMarker(TD3DMeshFileObject& marker, const Vector3f& position, float headingDegrees) {
  Matrix4f rotation;
  Matrix4f translation;
  Matrix4f world;
  // Rotation is applied before translation, so the mesh turns about its own origin and is then
  // moved to position, rather than swinging around the world origin.
  D3DXMatrixRotationY(&rotation, DegToRad(headingDegrees));
  D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
  D3DXMatrixMultiply(&world, &rotation, &translation);
  marker.SetWorld(world);
}

}  // namespace

float MarkerMeshRadius(const TD3DMeshFileObject* marker) {
  if (!marker) return 0;
  const OrientedBox& box = marker->Box;
  float radius = 0;
  for (int corner = 0; corner < 8; ++corner) {
    Vector3f point = box.Center;
    for (int axis = 0; axis < 3; ++axis) {
      // Bit n of the corner number picks the sign along box axis n. Corner 5 (binary 101) takes +,
      // -, + along the three axes, and the numbers 0 to 7 cover all eight corners.
      const float sign = (corner >> axis) & 1 ? 1.0f : -1.0f;
      point.x += box.Axes[axis].x * box.HalfExtents[axis] * sign;
      // Only x and z are summed, because the radius measures reach across the ground; heights do
      // not count.
      point.z += box.Axes[axis].z * box.HalfExtents[axis] * sign;
    }
    radius = std::max(radius, std::hypot(point.x, point.z));
  }
  // A box with non-finite values gives 0 rather than passing NaN on to the view.
  return std::isfinite(radius) ? radius : 0.0f;
}

void DrawMarker(TD3DMeshFileObject& marker, const Vector3f& position, float headingDegrees, bool textured) {
  if (!marker.Context || !marker.Context->D3DDevice || !marker.Mesh) return;
  PlaceMarker(marker, position, headingDegrees);
  if (textured) {
    marker.Render(true);
  } else {
    // Clearing stage 0 draws the mesh in the colour states the caller set, for example a plain
    // overlay colour.
    marker.Context->D3DDevice->SetTexture(0, nullptr);
    marker.Render(false);
  }
}

void DrawMarkerWithCurrentStates(TD3DMeshFileObject& marker, const Vector3f& position, float headingDegrees) {
  if (!marker.Context || !marker.Context->D3DDevice || !marker.Mesh) return;
  PlaceMarker(marker, position, headingDegrees);
  marker.Render(false);
}

bool RenderFrameWithoutObject(TEditorView& view, TEditorAssets& assets, int width, int height) {
  if (!assets.Context || !assets.Context->D3DDevice) return false;
  TRenderContext& context = *assets.Context;
  IDirect3DDevice9* device = context.D3DDevice;
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BackgroundColor, 1.0f, 0);
  if (context.MaterialManager) context.MaterialManager->ResetRenderStates();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  view.BeginFrame(context, width, height);
  if (assets.MarkerMesh) DrawMarker(*assets.MarkerMesh, Vector3f{0, 0, 0}, 0.0f, true);
  device->EndScene();
  const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
  // A lost device returns false before EndFrame is called.
  if (presented == D3DERR_DEVICELOST) return false;
  // No markers exist without an object, so EndFrame gets an empty list.
  view.EndFrame({});
  return true;
}

}  // namespace zarv::tools::objedit
