// Everything the drawing code of one device shares: the device, the texture and material
// managers, the default material, the view the visibility tests measure from, the display
// switches and frame counters, and the inputs a model publishes while it draws. The program
// (or a test) creates one per device and hands it to the loaders that create textures and
// meshes and to the objects that draw; two contexts in one process never see each other.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/foundation/geometry.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/camera.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_folders.h"
#include "platform/gfx/device/d3d9_device.h"

namespace zarv::engine {

class TRenderContext {
 public:
  explicit TRenderContext(platform::IDirect3DDevice9* device = nullptr) : D3DDevice(device) {}
  TRenderContext(const TRenderContext&) = delete;
  TRenderContext& operator=(const TRenderContext&) = delete;

  // Not owned; the creator releases it after the context. None: nothing is created or drawn.
  platform::IDirect3DDevice9* D3DDevice = nullptr;

  // Where the names of the textures and meshes loaded here are looked up: relative ones
  // ("texture\\road.bmp") in the main folder of the content drawn. Not owned; the program
  // sets it to its content context's folders. None: the working folder (the programs that
  // work in the folder they were started in).
  const platform::TContentFolders* ContentFolders = nullptr;
  const platform::TContentFolders& Folders() const {
    return ContentFolders ? *ContentFolders : platform::WorkingFolderLookup();
  }
  // Set after every lazy load, cleared before an immediate one: one lazy load per frame.
  bool TextureLoadedThisRound = false;
  // While above 0, the one-load limit is lifted.
  uint8_t TextureLoadAllowance = 0;
  // What mesh loaders copy for every subset: TextureIndex and TextTexture -1, the rest zero.
  TMaterialProp DefaultMaterial;

  // Published by a model instance while it draws its meshes, none otherwise (not owned).
  const TVarList* DrawVariables = nullptr;
  const std::vector<platform::ComPtr<platform::IDirect3DTexture9>>* DrawTextTextures = nullptr;
  const std::vector<TFreeTex>* DrawFreeTextures = nullptr;
  const std::vector<int32_t>* DrawFreeTextureValues = nullptr;  // per free texture, -1 none
  // Drawn instead of a subset's own material while set.
  const TMaterialProp* MaterialOverride = nullptr;

  // The eye position that distance-based visibility tests and sound volumes measure from.
  Vector3f CameraPosition;
  // The camera whose field of view the model visibility test uses; none in these programs.
  TCamera* ActiveCamera = nullptr;
  // Visibility range in metres.
  float ViewRange = 0;
  // Smallest apparent size of a drawn model.
  float MinApparentSize = 0;
  // The frustum of the current view (set with the camera each frame); all planes zero
  // until one is built, which counts every box as outside.
  TViewFrustum ViewFrustum;

  // Length of the frame being updated, in milliseconds.
  float ModelFrameTimeMs = 0;
  // Number of the frame being drawn (kept in LastSkinFrame).
  int32_t ModelFrameNumber = 0;
  // The global low-texture-detail setting; the renderer's switch is this or the instance's own.
  bool GlobalLowTextureDetail = false;
  // The renderer's low-texture-detail switch as the last Render left it.
  bool LowTextureDetailActive = false;
  // Whether smoke is updated and drawn.
  bool SmokeDisplayEnabled = false;
  // Whether shadow volumes are built; no program here sets it.
  bool ShadowsEnabled = false;
  // Which of the two illumination bits (2 or 3) switches device light 3.
  uint8_t GlobalLightingMode = 0;
  // Whether splines marked for the editor only are drawn.
  bool ShowEditorOnlySplines = false;
  // The running number the next scenery object placed in this context's scene gets; each
  // scene (device) numbers its own instances from 0 in the order they are made.
  int32_t InstanceCounter = 0;

  // Ordinary textures and their variants, and bump maps; then the material manager. Created
  // by the program after the context; empty otherwise. Declared last so that they go first.
  std::unique_ptr<TTextureMan> TextureManager;
  std::unique_ptr<TTextureMan> BumpTextureManager;
  std::unique_ptr<TMaterialMan> MaterialManager;
};

}  // namespace zarv::engine
