/*
 * Keeps one list of textures keyed by file name. GetTexture looks a name up ignoring case and
 * otherwise calls AddTexture, which appends an item and prefers a .dds replacement. AddTexture
 * also registers night and seasonal variants and a .surf surface map in the main manager, and
 * reads a .cfg side file. The Direct3D texture is created later by GetD3DTexture, through
 * LoadTexture, and only when the item is unloaded, not failed, and the context's per-round
 * allowance permits. Items are reached by index because registration can grow the vector, and
 * ReleaseTexture resets an item so it loads again on the next request.
 */
#include "engine/render/texture_manager.h"

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "engine/render/render_context.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_texture.h"

namespace zarv::engine {

using namespace zarv::platform;

// Each folder is inserted between the texture's own folder and its file name, e.g. "tex\\a.bmp" is
// probed as "tex\\night\\a.bmp" and also in its .dds form.
const TTextureVariantFolder TextureVariantFolders[7] = {
    {"night\\", &TTextureItem::NightVariant},
    {"WinterSnow\\", &TTextureItem::WinterSnowVariant},
    {"Fall\\", &TTextureItem::FallVariant},
    {"Spring\\", &TTextureItem::SpringVariant},
    {"Winter\\", &TTextureItem::WinterVariant},
    {"SummerDry\\", &TTextureItem::SummerDryVariant},
    {"WinterSnowfall\\", &TTextureItem::WinterSnowfallVariant},
};

namespace {

constexpr const char* DdsExtension = ".dds";

// Variants and surface maps always live in the main manager, also for the items of the
// bump manager. A manager used on its own (no main manager exists) keeps them itself.
TTextureMan& MainManager(TRenderContext& context, TTextureMan& self) {
  return context.TextureManager ? *context.TextureManager : self;
}

void ShowPlainMessage(const std::string& text) {
  ReportToUser({ReportTopic::Message, ReportSeverity::Error, "", 0, text});
}

}  // namespace

TTextureMan::~TTextureMan() {
  ReleaseAll();
}

int32_t TTextureMan::FindTexture(std::string_view name) const {
  // The key is the Windows-1252 lower-case form, as AddTexture stores it, so "A.BMP" finds
  // "a.bmp".
  const auto found = FirstIndexByName.find(LowerCase1252(name));
  return found == FirstIndexByName.end() ? -1 : found->second;
}

int32_t TTextureMan::AddTexture(std::string_view name, bool withVariants, bool alphaOnly, bool loadNow,
                                bool managed) {
  TTextureItem item;
  item.Name = std::string(name);
  // For "a.bmp", "a.dds" is loaded when it exists, else "a.bmp" itself; an item whose file exists
  // in neither form is failed from the start and never tries to load.
  const std::string ddsFile = ChangeFileExt(name, DdsExtension);
  const TContentFolders& folders = context_.Folders();
  item.File = folders.FileExists(ddsFile) ? ddsFile : item.Name;
  item.Failed = !folders.FileExists(item.File);
  item.AlphaOnly = alphaOnly;
  item.Managed = managed;

  const int32_t index = Count();
  Items.push_back(std::move(item));
  // emplace leaves an existing key untouched, so a name added twice keeps mapping to its first
  // index.
  FirstIndexByName.emplace(LowerCase1252(name), index);

  // Registering variants may append to this very list, so items are reached by index.
  if (withVariants && !Items[static_cast<size_t>(index)].Failed) {
    RegisterVariants(index);
    RegisterSurfaceMap(index);
  }
  ReadSideConfig(index);

  if (loadNow) {
    // Clearing the round flag makes the load below allowed whatever the allowance; only the
    // loading side effect is wanted, not the returned pointer.
    context_.TextureLoadedThisRound = false;
    IDirect3DTexture9* discarded = nullptr;
    GetD3DTexture(index, discarded);
  }
  return index;
}

int32_t TTextureMan::GetTexture(std::string_view name, bool withVariants, bool alphaOnly, bool loadNow,
                                bool managed) {
  const int32_t found = FindTexture(name);
  if (found >= 0) return found;
  return AddTexture(name, withVariants, alphaOnly, loadNow, managed);
}

void TTextureMan::RegisterVariants(int32_t index) {
  // The name is copied, not referenced, because GetTexture below can append to this same list when
  // this is the main manager, which would invalidate a reference.
  const std::string name = Item(index).Name;
  const std::string folder = ExtractFilePath(name);
  const std::string fileName = ExtractFileName(name);
  const bool managed = Item(index).Managed;
  const TContentFolders& folders = context_.Folders();
  for (const TTextureVariantFolder& variant : TextureVariantFolders) {
    const std::string variantName = folder + variant.Folder + fileName;
    if (!folders.FileExists(variantName) && !folders.FileExists(ChangeFileExt(variantName, DdsExtension)))
      continue;
    // Variants are registered without variants of their own, not loaded now, and with the parent's
    // managed flag; the item is fetched again by index afterwards because this call can grow the
    // list.
    const int32_t variantIndex =
        MainManager(context_, *this).GetTexture(variantName, false, false, false, managed);
    Item(index).*variant.Field = variantIndex;
    Item(index).HasVariants = true;
  }
}

void TTextureMan::RegisterSurfaceMap(int32_t index) {
  const std::string name = Item(index).Name;
  const std::string surfaceName = name + ".surf";
  const std::string ddsSurfaceName = ChangeFileExt(name, DdsExtension) + ".surf";
  const TContentFolders& folders = context_.Folders();
  std::string chosen;
  if (folders.FileExists(surfaceName)) {
    chosen = surfaceName;
  } else if (folders.FileExists(ddsSurfaceName)) {
    chosen = ddsSurfaceName;
  } else {
    return;
  }
  const int32_t surfaceIndex = MainManager(context_, *this).GetTexture(chosen, false, false, false, true);
  Item(index).SurfaceMap = surfaceIndex;
  Item(index).HasVariants = true;
}

void TTextureMan::ReadSideConfig(int32_t index) {
  const std::string name = Item(index).Name;
  const std::string configName = name + ".cfg";
  const std::string ddsConfigName = ChangeFileExt(name, DdsExtension) + ".cfg";
  const TContentFolders& folders = context_.Folders();
  if (folders.FileExists(configName)) {
    ReadTextureConfig(index, configName);
  } else if (folders.FileExists(ddsConfigName)) {
    ReadTextureConfig(index, ddsConfigName);
  }
}

void ReadTextureConfigFrom(TKeywordReader& reader, std::string_view fileName, TTextureItem& item) {
  // Counts only the lines looked at as keywords; a value line does not count.
  int lineCounter = 0;
  std::string line;
  try {
    while (reader.NextLine(line)) {
      ++lineCounter;
      if (line == "[moisture]") {
        item.Moisture = true;
      } else if (line == "[puddles]") {
        item.Moisture = true;
        item.Puddles = true;
      } else if (line == "[surface]") {
        // Only the low 8 bits of the integer are kept, e.g. 260 becomes 4.
        item.Surface = static_cast<uint8_t>(reader.ReadInt() & 0xFF);
      } else if (line == "[terrainmapping]") {
        item.TerrainMapping = true;
      } else if (line == "[terrainmapping_alpha]") {
        item.TerrainMappingAlpha = true;
      }
    }
  } catch (const EConvertError&) {
    WriteLog(LineErrorText(fileName, lineCounter), LogLevel::Error);
  }
}

void TTextureMan::ReadTextureConfig(int32_t index, std::string_view fileName) {
  if (!IsValidIndex(index)) return;
  TKeywordReader reader;
  if (!reader.Open(context_.Folders(), fileName)) {
    WriteLog(FileNotLoadedText(fileName), LogLevel::Error);
    return;
  }
  ReadTextureConfigFrom(reader, fileName, Item(index));
}

void TTextureMan::GetD3DTexture(int32_t index, IDirect3DTexture9*& texture) {
  if (!IsValidIndex(index)) return;
  TTextureItem& item = Item(index);

  // The current surface is recomputed from the configured one on each request: moisture adds 16
  // and puddles add 32, e.g. surface 3 with [puddles] (which also sets moisture) gives 3 + 16 + 32
  // = 51, wrapping in 8 bits.
  item.MoistureNow = item.Moisture;
  item.PuddlesNow = item.Puddles;
  item.SurfaceNow = item.Surface;
  if (item.MoistureNow) item.SurfaceNow = static_cast<uint8_t>(item.SurfaceNow + 16);
  if (item.PuddlesNow) item.SurfaceNow = static_cast<uint8_t>(item.SurfaceNow + 32);

  // When nothing has been loaded this round yet, or allowance remains, the load may run; otherwise
  // the item stays unloaded and is tried again on a later request.
  const bool loadAllowed = !context_.TextureLoadedThisRound || context_.TextureLoadAllowance > 0;
  if (loadAllowed && item.State == 0 && !item.Failed) LoadTexture(item);

  texture = item.State != 0 ? item.Texture.Get() : nullptr;
  if (item.State != 0 && !item.Texture) item.State = 0;
}

void TTextureMan::LoadTexture(TTextureItem& item) {
  D3DXIMAGE_INFO info;
  // The image functions open the file by its content path, so a relative one goes to them
  // inside the main folder; messages keep the name as registered.
  const TContentFolders& folders = context_.Folders();
  const std::string file = folders.InMainFolder(item.File);
  if (!folders.FileExists(item.File) || FAILED(D3DXGetImageInfoFromFileA(file.c_str(), &info))) {
    item.Failed = true;
    item.Texture.Reset();
    return;
  }
  IDirect3DTexture9* created = nullptr;
  // The image keeps its own width and height and gets D3DX_DEFAULT mip levels. The format is 8-bit
  // alpha for alpha-only items, else the file's own. The pool is managed or default as the item
  // says.
  const HRESULT result = D3DXCreateTextureFromFileExA(
      context_.D3DDevice, file.c_str(), info.Width, info.Height, D3DX_DEFAULT, 0,
      item.AlphaOnly ? D3DFMT_A8 : D3DFMT_UNKNOWN, item.Managed ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT,
      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &created);
  item.Texture = ComPtr<IDirect3DTexture9>(created);
  if (FAILED(result) && item.Texture) ShowPlainMessage("Komisch! 1");
  if (item.Texture) {
    item.State = 2;
  } else {
    item.Failed = true;
    WriteLog("Texture \"" + item.File + "\" failed!", LogLevel::Warning);
  }
  // Set after any attempt that reached creation, successful or not; the early return for a missing
  // or unreadable file leaves the flag as it was.
  context_.TextureLoadedThisRound = true;
}

void TTextureMan::ReleaseTexture(int32_t index) {
  if (!IsValidIndex(index)) return;
  TTextureItem& item = Item(index);
  if (item.Texture) {
    // AddRef followed by Release yields the current count without changing it; a count above 1
    // means other holders besides this item remain, which is shown to the user.
    item.Texture->AddRef();
    const ULONG count = item.Texture->Release();
    if (count > 1) ShowPlainMessage("Textur-Release-Counter = " + IntToStr(count));
  }
  item.Texture.Reset();
  item.State = 0;
  // Clearing Failed gives an item that failed before another load attempt.
  item.Failed = false;
}

void TTextureMan::ReleaseAll() {
  for (int32_t index = 0; index < Count(); ++index) ReleaseTexture(index);
}

}  // namespace zarv::engine
