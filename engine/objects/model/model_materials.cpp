// Material edits, texture and material changes, complex texture changes and text textures
// of the model configuration file.
#include <algorithm>
#include <limits>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/objects/model/model_loader.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Index of the first entry equal to text ignoring case (an empty text matches an empty
// entry), -1 when none.
int32_t FindNoCase(const TArrayOfString& list, std::string_view text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (SameTextNoCase(list[i], text)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Without a context or texture manager nothing is loaded and -1 is returned, which then sits in
// the material's texture slot.
int32_t MainTexture(const TRenderContext* context, const std::string& path, bool withVariants) {
  if (!context || !context->TextureManager) return -1;
  return context->TextureManager->GetTexture(path, withVariants, false, false, false);
}

std::string ItemFileErrorText(std::string_view fileName) {
  return "In \"" + std::string(fileName) + "\" there was an error!";
}

// A value line of a side file; its end of file is a conversion error like a bad number.
std::string SideFileValue(TKeywordReader& reader) {
  if (reader.AtEnd()) throw EConvertError("unexpected end of file");
  return reader.ReadText();
}

}  // namespace

int32_t TModelLoader::ModelTexture(const std::string& name, bool withVariants) const {
  return MainTexture(model_.Context, model_.BasePath + "texture\\" + name, withVariants);
}

// ---------------------------------------------------------------------------------------
// Texture-change master files

TStatus TComplObj::LoadTexChangeFile(std::string_view path, const TArrayOfString& varNames) {
  const TModelFileSource contentFolder(Content().Folders);
  return LoadTexChangeFileFrom(contentFolder, path, varNames);
}

TStatus TComplObj::LoadTexChangeFileFrom(const TModelFileSource& files, std::string_view path,
                                         const TArrayOfString& varNames) {
  std::string bytes;
  if (!files.ReadFile(path, bytes)) return LoggedLoadFailure(path, 0, FileNotLoadedText(path));
  // Entry names are resolved against this file's own folder, not the model's texture folder.
  const std::string folder = ExtractFilePath(path);
  TKeywordReader reader(Content().DecimalSeparator);
  reader.OpenText(bytes);
  // Only keyword lines count in these files.
  int keywordLines = 0;
  TTexChangeMaster* last = nullptr;
  std::string line;
  try {
    while (reader.NextLine(line)) {
      // Each master reads a texture name and a variable name; an unknown variable still creates a
      // master, with var -1.
      if (line == "[newtexchangemaster]") {
        ++keywordLines;
        std::string textureName = SideFileValue(reader);
        const int32_t var = IndexOfNoCase(varNames, SideFileValue(reader));
        auto master = std::make_unique<TTexChangeMaster>(var);
        master->TextureName = std::move(textureName);
        last = master.get();
        TexChangeMasters.push_back(std::move(master));
      } else if (line == "[entries]") {
        ++keywordLines;
        const int count = StrToInt(SideFileValue(reader));
        // The list grows with the lines actually there: a count larger than the file
        // ends in the error below, never in a huge allocation.
        std::vector<int32_t> textures;
        for (int i = 0; i < count; ++i) {
          const std::string name = SideFileValue(reader);
          // Entries before any master are read and dropped.
          if (last != nullptr) textures.push_back(MainTexture(Context, folder + name, true));
        }
        // A later [entries] for the same master replaces its list rather than adding to it; a
        // count of 0 or less leaves it empty.
        if (last != nullptr) last->Textures = std::move(textures);
      }
    }
  } catch (const EConvertError&) {
    // These files count only their keyword lines, and the message names that count.
    return LoggedLoadFailure(path, keywordLines, LineErrorText(path, keywordLines));
  }
  return {};
}

bool TModelLoader::TexChangesKeyword() {
  const std::string name = in_.Text();
  // The path is relative to the model's base path; the failure's own report, naming the side file,
  // moves into failure_ for Run to return.
  TStatus loaded = model_.LoadTexChangeFileFrom(files_, model_.BasePath + name, varNames_);
  if (loaded) return true;
  failure_ = loaded.Report();
  return false;
}

// ---------------------------------------------------------------------------------------
// Complex texture changes

bool TModelLoader::CtcKeyword() {
  const std::string varName = in_.Text();
  std::string folder = in_.Text();
  // The third value line is read and ignored.
  in_.Text();
  const int32_t var = IndexOfNoCase(varNames_, varName);
  // With an unknown variable nothing is recorded, so the [CTCTexture] lines that follow attach to
  // the previous [CTC], or are dropped if there is none.
  if (var < 0) {
    WriteLog("Complex Tex Change could not be loaded: variable " + varName + " is not existant!",
             LogLevel::Warning);
    return true;
  }
  TCTCSet set;
  set.Var = var;
  model_.CtcSets.push_back(std::move(set));
  TCTCArray ctc;
  // SetIndex ties this collection to its CtcSets entry and stays valid while CtcSets grows.
  ctc.SetIndex = model_.CtcSets.size() - 1;
  ctc.Folder = std::move(folder);
  ctcArrays_.push_back(std::move(ctc));
  return true;
}

bool TModelLoader::CtcTextureKeyword() {
  std::string key = in_.Text();
  std::string texture = in_.Text();
  if (ctcArrays_.empty()) return true;
  // Keys and Textures grow together, so a key's position is also its texture's column in every
  // set.
  ctcArrays_.back().Keys.push_back(std::move(key));
  ctcArrays_.back().Textures.push_back(std::move(texture));
  return true;
}

bool TModelLoader::BuildComplexTextureChanges() {
  for (TCTCArray& ctc : ctcArrays_) {
    const std::string folder = model_.BasePath + ctc.Folder;
    // Every .cti file in the [CTC] folder under the base path is read, in the order FindFiles
    // returns.
    const std::vector<std::string> itemFiles = files_.FindFiles(folder, "*.cti");
    if (itemFiles.empty()) WriteLog("Don't find any files in " + folder, LogLevel::Warning);
    for (const std::string& fileName : itemFiles) {
      std::string bytes;
      if (!files_.ReadFile(folder + "\\" + fileName, bytes)) {
        WriteLog(FileNotLoadedText(fileName), LogLevel::Warning);
        // An unreadable item file ends reading for this [CTC], but its masters are still built
        // from what was read.
        break;
      }
      if (!ReadItemFile(ctc, fileName, bytes)) {
        failure_ = LoadFailure(folder + "\\" + fileName, 0, ItemFileErrorText(fileName));
        return false;
      }
    }
    AddCtcMasters(ctc);
  }
  // Cleared so the collected data is never built twice.
  ctcArrays_.clear();
  return true;
}

bool TModelLoader::ReadItemFile(TCTCArray& ctc, const std::string& fileName, const std::string& bytes) {
  TKeywordReader reader(model_.Content().DecimalSeparator);
  reader.OpenText(bytes);
  std::string line;
  try {
    while (reader.NextLine(line)) {
      // Each [item] names a set, a key and a texture file in the [CTC] folder.
      if (line == "[item]") {
        const std::string setName = SideFileValue(reader);
        const std::string key = SideFileValue(reader);
        const std::string texture = SideFileValue(reader);
        const int32_t keyIndex = FindNoCase(ctc.Keys, key);
        // Items whose key no [CTCTexture] declared are skipped and leave the current set
        // unchanged.
        if (keyIndex < 0) continue;
        TCTCSet& set = model_.CtcSets[ctc.SetIndex];
        int32_t setIndex = FindNoCase(set.SetNames, setName);
        // A new set name adds a name and a row of full paths prefilled with the default textures
        // under the model's texture folder, so keys without an item in this set keep their
        // default; SetNames and SetTextures stay the same length.
        if (setIndex < 0) {
          set.SetNames.push_back(setName);
          setIndex = static_cast<int32_t>(set.SetNames.size()) - 1;
          TArrayOfString textures;
          for (const std::string& name : ctc.Textures)
            textures.push_back(model_.BasePath + "texture\\" + name);
          ctc.SetTextures.push_back(std::move(textures));
        }
        // Example: textures a and b, and an item for key 1 in a new set: the row starts as the two
        // default paths, and its second entry becomes the base path, the [CTC] folder and the
        // item's texture.
        ctc.SetTextures[static_cast<size_t>(setIndex)][static_cast<size_t>(keyIndex)] =
            model_.BasePath + ctc.Folder + "\\" + texture;
        currentSetCtc_ = static_cast<int64_t>(ctc.SetIndex);
        currentSetIndex_ = static_cast<size_t>(setIndex);
      } else if (line == "[setvar]") {
        const std::string varName = SideFileValue(reader);
        const float value = StrToFloat32(SideFileValue(reader), model_.Content().DecimalSeparator);
        const int32_t var = IndexOfNoCase(varNames_, varName);
        // Skipped for an unknown variable, or before any [item] has named a set.
        if (var < 0 || currentSetCtc_ < 0) continue;
        TCTCSet& set = model_.CtcSets[static_cast<size_t>(currentSetCtc_)];
        // SetVars grows only as far as the set being filled, so trailing sets without [setvar] may
        // have no entry.
        if (set.SetVars.size() <= currentSetIndex_) set.SetVars.resize(currentSetIndex_ + 1);
        set.SetVars[currentSetIndex_].push_back(TCTCSetVar{var, value});
      }
    }
  } catch (const EConvertError&) {
    WriteLog(ItemFileErrorText(fileName), LogLevel::Warning);
    return false;
  }
  return true;
}

void TModelLoader::AddCtcMasters(const TCTCArray& ctc) {
  // One master per texture column, each listing that column across every set in set order.
  // Example: 2 textures and 3 sets give 2 masters with 3 texture numbers each; with no sets a
  // master gets an empty list.
  const int32_t var = model_.CtcSets[ctc.SetIndex].Var;
  for (size_t i = 0; i < ctc.Textures.size(); ++i) {
    auto master = std::make_unique<TTexChangeMaster>(var);
    master->TextureName = ctc.Textures[i];
    for (const TArrayOfString& setTextures : ctc.SetTextures)
      master->Textures.push_back(MainTexture(model_.Context, setTextures[i], true));
    model_.TexChangeMasters.push_back(std::move(master));
  }
}

// ---------------------------------------------------------------------------------------
// Text textures

bool TModelLoader::ReadTextTexture(bool enhanced) {
  TOFTTex texture;
  const std::string varLine = in_.Text();
  const int32_t var = IndexOfNoCase(stringVarNames_, varLine);
  // A line that names no string variable is parsed as a number, so a bad one becomes a line error.
  texture.StringVar = var >= 0 ? var : StrToInt(varLine);
  // Computed wide: a written index of 2147483647 must not wrap the count.
  const int64_t needed = static_cast<int64_t>(texture.StringVar) + 1;
  // StringVarCount only grows: index 4 raises it to at least 5, and the result is capped at the
  // int32 maximum.
  model_.StringVarCount = static_cast<int32_t>(std::min<int64_t>(
      std::max<int64_t>(model_.StringVarCount, needed), std::numeric_limits<int32_t>::max()));
  texture.FontName = in_.Text();
  texture.Width = in_.Int();
  texture.Height = in_.Int();
  // Font colours are on only when the line is exactly 1.
  texture.FontColours = in_.Text() == "1";
  texture.Red = static_cast<uint8_t>(in_.Int() & 0xFF);
  texture.Green = static_cast<uint8_t>(in_.Int() & 0xFF);
  texture.Blue = static_cast<uint8_t>(in_.Int() & 0xFF);
  // The enhanced form reads two more lines: alignment cut to 8 bits and grid cut to 16 bits.
  if (enhanced) {
    texture.Align = static_cast<uint8_t>(in_.Int() & 0xFF);
    texture.Grid = static_cast<uint16_t>(in_.Int() & 0xFFFF);
  }
  model_.TextTextures.push_back(std::move(texture));
  return true;
}

bool TModelLoader::TextTextureKeyword() {
  return ReadTextTexture(false);
}

bool TModelLoader::TextTextureEnhKeyword() {
  return ReadTextTexture(true);
}

// ---------------------------------------------------------------------------------------
// Current material, material changes

int32_t TModelLoader::LookUpMaterial(const std::string& textureName, int32_t occurrence) {
  TAnimSubMesh* mesh = CurrentMesh();
  // The occurrence picks among materials that share the texture name; with no mesh the lookup
  // gives -1.
  const int32_t index = mesh != nullptr ? mesh->FindMaterial(textureName, occurrence) : -1;
  if (index < 0 || static_cast<size_t>(index) >= mesh->Materials.size()) {
    WriteLog("File " + model_.FileName + ": texture filename " + textureName + " not found in mesh file " +
                 (mesh != nullptr ? mesh->MeshFile : std::string()) + "!",
             LogLevel::Warning);
    // With no current material the loop skips the map keywords, and the other material handlers
    // ignore their values until the next successful lookup.
    currentMaterial_ = nullptr;
    return -1;
  }
  currentMaterial_ = &mesh->Materials[static_cast<size_t>(index)];
  // Free texture indices restart with each lookup, so the [matl_freetex] lines after it build the
  // list anew.
  currentMaterial_->FreeTexIndices.clear();
  return index;
}

bool TModelLoader::MatlKeyword() {
  const std::string textureName = in_.Text();
  const int32_t occurrence = in_.Int();
  LookUpMaterial(textureName, occurrence);
  return true;
}

bool TModelLoader::MatlChangeKeyword() {
  const std::string textureName = in_.Text();
  const int32_t occurrence = in_.Int();
  const int32_t var = in_.Var(varNames_);
  // LookUpMaterial also makes the mesh's own material current, so material keywords before the
  // first [matl_item] edit the mesh material itself.
  const int32_t index = LookUpMaterial(textureName, occurrence);
  auto master = std::make_unique<TMatlChangeMaster>(var);
  master->TextureName = textureName;
  // MeshIndex is the last mesh, or -1 before the first [mesh].
  master->MeshIndex = static_cast<int32_t>(model_.Meshes.size()) - 1;
  // -1 when the material is missing: the master stays inactive and takes no items.
  master->MaterialIndex = index;
  model_.MatlChangeMasters.push_back(std::move(master));
  // Each [matl_item] copies this material as it stands when the item is read.
  baseMaterial_ = index >= 0 ? &CurrentMesh()->Materials[static_cast<size_t>(index)] : nullptr;
  return true;
}

bool TModelLoader::MatlItemKeyword() {
  // Without a master that found its material nothing is added, and currentMaterial_ stays as it
  // was.
  if (model_.MatlChangeMasters.empty() || baseMaterial_ == nullptr) return true;
  std::vector<TMaterialProp>& items = model_.MatlChangeMasters.back()->Items;
  items.push_back(*baseMaterial_);
  // Material keywords after the item edit this copy, not the mesh's material.
  currentMaterial_ = &items.back();
  return true;
}

// ---------------------------------------------------------------------------------------
// Material keywords read with or without a current material

bool TModelLoader::TexCoordTransYKeyword() {
  // Handlers in this group read their value lines before the material check, so the lines are
  // consumed either way.
  const int32_t var = in_.Var(varNames_);
  if (currentMaterial_ == nullptr) return true;
  currentMaterial_->TexCoordTransYOn = true;
  currentMaterial_->TexCoordTransYVar = var;
  return true;
}

bool TModelLoader::MatlAlphaKeyword() {
  const int32_t mode = in_.Int();
  if (currentMaterial_ != nullptr) currentMaterial_->AlphaMode = static_cast<uint8_t>(mode & 0xFF);
  return true;
}

bool TModelLoader::TexAddressMirrorKeyword() {
  // In this group the address modes are numbered mirror 1, clamp 2, border 3 and mirror once 4.
  if (currentMaterial_ != nullptr) currentMaterial_->TexAddressMode = 1;
  return true;
}

bool TModelLoader::TexAddressClampKeyword() {
  if (currentMaterial_ != nullptr) currentMaterial_->TexAddressMode = 2;
  return true;
}

bool TModelLoader::TexAddressBorderKeyword() {
  // Unsigned: a fourth component of 255 fills the top byte without overflowing.
  D3DCOLOR colour = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t component = std::clamp(in_.Int(), 0, 255);
    colour |= static_cast<uint32_t>(component) << shift;
  }
  if (currentMaterial_ == nullptr) return true;
  currentMaterial_->TexAddressMode = 3;
  currentMaterial_->BorderColor = colour;
  return true;
}

bool TModelLoader::TexAddressMirrorOnceKeyword() {
  if (currentMaterial_ != nullptr) currentMaterial_->TexAddressMode = 4;
  return true;
}

bool TModelLoader::NoZWriteKeyword() {
  if (currentMaterial_ != nullptr) currentMaterial_->NoZWrite = true;
  return true;
}

bool TModelLoader::NoZCheckKeyword() {
  if (currentMaterial_ != nullptr) currentMaterial_->NoZCheck = true;
  return true;
}

bool TModelLoader::ZBiasKeyword() {
  const int32_t bias = in_.Int();
  // The bias is stored as its unsigned bit pattern, so -1 becomes 0xFFFFFFFF.
  if (currentMaterial_ != nullptr) currentMaterial_->ZBias = static_cast<DWORD>(static_cast<uint32_t>(bias));
  return true;
}

bool TModelLoader::AlphaScaleKeyword() {
  const int32_t var = in_.Var(varNames_);
  if (currentMaterial_ == nullptr) return true;
  currentMaterial_->AlphaScaleOn = true;
  // An unknown variable name is stored as -1.
  currentMaterial_->AlphaScaleVar = var;
  return true;
}

bool TModelLoader::UseTextTextureKeyword() {
  const int32_t index = in_.Int();
  if (currentMaterial_ != nullptr) currentMaterial_->TextTexture = index;
  return true;
}

bool TModelLoader::FreeTexKeyword() {
  const std::string name = in_.Text();
  const std::string stringVarName = in_.Text();
  const TContentFolders& folders = model_.Content().Folders;
  std::string folder;
  // The name is looked for first under the model's texture folder, then under the shared texture
  // folder; if neither has it, the lookup uses the bare name after the warning.
  if (folders.FileExists(model_.BasePath + "texture\\" + name)) {
    folder = model_.BasePath + "texture\\";
  } else if (folders.FileExists("texture\\" + name)) {
    folder = "texture\\";
  } else {
    WriteLog("Did not find texture file \"" + name + "\"!", LogLevel::Warning);
  }
  const TTextureMan* textures = model_.Context ? model_.Context->TextureManager.get() : nullptr;
  const int32_t texture = textures ? textures->FindTexture(folder + name) : -1;
  const int32_t stringVar = IndexOfNoCase(stringVarNames_, stringVarName);
  // An unknown texture or string variable adds nothing.
  if (texture < 0 || stringVar < 0) return true;
  auto& freeTextures = model_.FreeTextures;
  // Each (texture, string variable) pair is stored once in the model, and materials keep indices
  // into that list, so two materials naming the same pair share one entry.
  auto found = std::find_if(freeTextures.begin(), freeTextures.end(), [&](const TFreeTex& entry) {
    return entry.Texture == texture && entry.StringVar == stringVar;
  });
  if (found == freeTextures.end()) {
    freeTextures.push_back(TFreeTex{texture, stringVar});
    // Taken from the end after the push, since push_back may move the elements.
    found = freeTextures.end() - 1;
  }
  if (currentMaterial_ != nullptr) {
    currentMaterial_->FreeTexIndices.push_back(static_cast<int32_t>(found - freeTextures.begin()));
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Material keywords that need a current material (the loop checks it before calling)

bool TModelLoader::LightMapKeyword() {
  const std::string name = in_.Text();
  const int32_t var = in_.Var(varNames_);
  // Light maps stack: each line adds a texture and a variable at the same position, loaded without
  // variants unlike the other maps.
  currentMaterial_->LightMapTextures.push_back(ModelTexture(name, false));
  currentMaterial_->LightMapVars.push_back(var);
  currentMaterial_->LightMapOn = true;
  return true;
}

bool TModelLoader::NightMapKeyword() {
  const std::string name = in_.Text();
  currentMaterial_->NightMapTexture = ModelTexture(name, true);
  currentMaterial_->NightMapOn = true;
  return true;
}

bool TModelLoader::EnvMapKeyword() {
  const std::string name = in_.Text();
  const float intensity = in_.Float();
  currentMaterial_->EnvMapOn = true;
  // A file-based env map turns MeshEnvMap off.
  currentMaterial_->MeshEnvMap = false;
  currentMaterial_->EnvMapTexture = ModelTexture(name, true);
  currentMaterial_->EnvMapIntensity = intensity;
  return true;
}

bool TModelLoader::EnvMapRealtimeKeyword() {
  const float intensity = in_.Float();
  // The realtime form switches the file-based env map off and keeps only its intensity.
  currentMaterial_->EnvMapOn = false;
  currentMaterial_->EnvMapRealtime = true;
  currentMaterial_->EnvMapIntensity = intensity;
  return true;
}

bool TModelLoader::BumpMapKeyword() {
  const std::string name = in_.Text();
  const float factor = in_.Float();
  currentMaterial_->BumpMapOn = true;
  TTextureMan* bumpTextures = model_.Context ? model_.Context->BumpTextureManager.get() : nullptr;
  // Bump maps go through the separate bump texture manager, and give -1 without one.
  currentMaterial_->BumpMapTexture =
      bumpTextures ? bumpTextures->GetTexture(model_.BasePath + "texture\\" + name, true, false, false, false)
                   : -1;
  currentMaterial_->BumpMapFactor = factor;
  return true;
}

bool TModelLoader::EnvMapMaskKeyword() {
  const std::string name = in_.Text();
  currentMaterial_->EnvMapMaskOn = true;
  currentMaterial_->EnvMapMaskTexture = ModelTexture(name, true);
  return true;
}

bool TModelLoader::TransMapKeyword() {
  const std::string name = in_.Text();
  currentMaterial_->TransMapOn = true;
  currentMaterial_->TransMapTexture = ModelTexture(name, true);
  return true;
}

bool TModelLoader::RaindropMapKeyword() {
  const std::string name = in_.Text();
  const int32_t var = in_.Var(varNames_);
  currentMaterial_->RaindropMapOn = true;
  currentMaterial_->TransMapTexture = ModelTexture(name, true);
  currentMaterial_->RaindropVar = var;
  return true;
}

bool TModelLoader::AllColorKeyword() {
  float values[14];
  // All 14 numbers are read before any is written, so a bad one leaves the material unchanged.
  // Order: diffuse r, g, b, a; then ambient, specular and emissive r, g, b; then power. The alpha
  // of ambient, specular and emissive is not touched.
  for (float& value : values) value = in_.Float();
  D3DMATERIAL9& material = currentMaterial_->Material;
  material.Diffuse = D3DCOLORVALUE{values[0], values[1], values[2], values[3]};
  material.Ambient.r = values[4];
  material.Ambient.g = values[5];
  material.Ambient.b = values[6];
  material.Specular.r = values[7];
  material.Specular.g = values[8];
  material.Specular.b = values[9];
  material.Emissive.r = values[10];
  material.Emissive.g = values[11];
  material.Emissive.b = values[12];
  material.Power = values[13];
  return true;
}

}  // namespace zarv::engine
