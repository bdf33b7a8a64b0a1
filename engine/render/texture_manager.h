// The texture manager: one list of textures identified by file name, shared by every
// model, mesh and spline that names the same file. Registration returns an index that
// stays valid for the life of the manager; the Direct3D texture is created the first time
// a renderer asks for it. Registration also looks for the side files of a texture: a
// ".dds" replacement, seasonal and night variants in fixed sub-folders, a surface map
// (".surf") and a texture configuration (".cfg").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/foundation/namespaces.h"
#include "platform/gfx/device/d3d9_resources.h"

namespace zarv::engine {

class TKeywordReader;
class TRenderContext;

struct TTextureItem {
  platform::ComPtr<platform::IDirect3DTexture9> Texture;
  std::string Name;   // the lookup key, as registered
  std::string File;   // what is loaded: Name with ".dds" when that file exists, else Name
  uint8_t State = 0;  // 0 not loaded, 2 loaded
  bool Managed = false;
  bool Failed = false;
  bool HasVariants = false;
  bool AlphaOnly = false;
  // Indices in the main manager, -1 none.
  int32_t NightVariant = -1;
  int32_t WinterSnowVariant = -1;
  int32_t WinterSnowfallVariant = -1;
  int32_t FallVariant = -1;
  int32_t SpringVariant = -1;
  int32_t WinterVariant = -1;
  int32_t SummerDryVariant = -1;
  int32_t SurfaceMap = -1;
  bool Moisture = false;
  bool Puddles = false;
  bool MoistureNow = false;
  bool PuddlesNow = false;
  uint8_t Surface = 0;
  uint8_t SurfaceNow = 0;
  bool TerrainMapping = false;
  bool TerrainMappingAlpha = false;
};

class TTextureMan {
 public:
  // Textures are created on the context's device; variants are registered in its main
  // manager, and its per-frame load limit applies.
  explicit TTextureMan(TRenderContext& context) : context_(context) {}
  TTextureMan(const TTextureMan&) = delete;
  TTextureMan& operator=(const TTextureMan&) = delete;
  ~TTextureMan();

  // First item whose Name equals name ignoring letter case, or -1.
  int32_t FindTexture(std::string_view name) const;
  // Appends a new item (even when the name is registered already) and returns its index.
  int32_t AddTexture(std::string_view name, bool withVariants, bool alphaOnly, bool loadNow, bool managed);
  // The registered item of that name, whatever options it was registered with; else a new one.
  int32_t GetTexture(std::string_view name, bool withVariants, bool alphaOnly, bool loadNow, bool managed);
  // Reads a texture configuration file into the item.
  void ReadTextureConfig(int32_t index, std::string_view fileName);
  // The item's Direct3D texture (the manager keeps the reference), loading it first when
  // it is due; none when it is not loaded. An index outside the list leaves texture as it is.
  void GetD3DTexture(int32_t index, platform::IDirect3DTexture9*& texture);
  // Drops the Direct3D texture and lets the item load again on the next request.
  void ReleaseTexture(int32_t index);
  void ReleaseAll();

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // References to items do not survive a registration (the list may grow); indices do.
  bool IsValidIndex(int32_t index) const { return index >= 0 && index < Count(); }
  const TTextureItem& Item(int32_t index) const { return Items[static_cast<size_t>(index)]; }
  TTextureItem& Item(int32_t index) { return Items[static_cast<size_t>(index)]; }

 private:
  void RegisterVariants(int32_t index);
  void RegisterSurfaceMap(int32_t index);
  void ReadSideConfig(int32_t index);
  void LoadTexture(TTextureItem& item);

  TRenderContext& context_;
  std::vector<TTextureItem> Items;
  // Lower-case name -> first index registered under it.
  std::unordered_map<std::string, int32_t> FirstIndexByName;
};

// The configuration keywords of `reader` read into `item`; format errors are logged
// against fileName with the number of the keyword line. From memory for tests and fuzzing.
void ReadTextureConfigFrom(TKeywordReader& reader, std::string_view fileName, TTextureItem& item);

// The variant sub-folders in the order they are probed, with the item field each fills.
struct TTextureVariantFolder {
  const char* Folder;
  int32_t TTextureItem::*Field;
};
extern const TTextureVariantFolder TextureVariantFolders[7];

}  // namespace zarv::engine
