/*
 * Loads a model configuration file into a TComplObj. LoadModel reads the file, and
 * LoadModelFromText hands the text to a TModelLoader, whose Run looks each line up in the keyword
 * table and calls the matching handler. Handlers read their value lines through TModelLineReader,
 * which turns a missing line into a conversion error and appends the lines of accepted keywords to
 * the model's kept text. State carries from keyword to keyword in file order: [LOD] decides
 * whether the mesh keywords that follow are accepted, [mesh] appends the mesh that later keywords
 * edit through CurrentMesh, and [newanim] opens the step that origin and motion keywords change.
 * After the loop, FinishLoad fills in the default level of detail and derives the bounding values,
 * which the remaining TComplObj methods query.
 */
#include "engine/objects/model/model_loader.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/meshformats/z3d_file.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

// ---------------------------------------------------------------------------------------
// Files besides the model

bool TModelFileSource::ReadFile(std::string_view path, std::string& bytes) const {
  // Without a folder every read fails, and callers handle that as an unreadable file.
  return folders_ && folders_->ReadFileBytes(path, bytes);
}

std::vector<std::string> TModelFileSource::FindFiles(std::string_view folder,
                                                     std::string_view pattern) const {
  // No folder gives an empty list, which BuildComplexTextureChanges logs as a folder with no
  // files.
  return folders_ ? folders_->FindFiles(folder, pattern) : std::vector<std::string>();
}

bool TModelFileSource::LoadMesh(TRenderContext& context, TAnimSubMesh& mesh, std::string_view path,
                                std::string_view textureFolder) const {
  return mesh.Load(context, path, textureFolder);
}

// ---------------------------------------------------------------------------------------
// Value lines

bool TModelLineReader::NextKeyword(std::string& line) {
  // Clearing keeping_ first means lines the loop passes over (unknown, gated or lacking a
  // material) never reach the kept text; only KeepKeyword turns keeping back on.
  keeping_ = false;
  return reader_.NextLine(line);
}

void TModelLineReader::KeepKeyword(std::string_view line) {
  keeping_ = true;
  // Each kept line is prefixed with CRLF, so the kept text starts with a line break and a skipped
  // keyword leaves no trace in it.
  keptText_ += "\r\n";
  keptText_ += line;
}

std::string TModelLineReader::Text() {
  // A keyword cut off by the end of the file is as broken as one with a bad number.
  if (reader_.AtEnd()) throw EConvertError("unexpected end of file");
  std::string line = reader_.ReadText();
  if (keeping_) {
    keptText_ += "\r\n";
    keptText_ += line;
  }
  return line;
}

float TModelLineReader::Float() {
  // Parsed with the content's decimal separator; a malformed number is a conversion error that Run
  // reports with the current line number.
  return StrToFloat32(Text(), decimalSeparator_);
}

int32_t TModelLineReader::Int() {
  return StrToInt(Text());
}

Vector3f TModelLineReader::Vector() {
  const float x = Float();
  const float y = Float();
  const float z = Float();
  return Vector3f{x, z, y};
}

int32_t TModelLineReader::Colour() {
  const int32_t red = Int() & 0xFF;
  const int32_t green = Int() & 0xFF;
  const int32_t blue = Int() & 0xFF;
  return red + green * 256 + blue * 65536;
}

int32_t TModelLineReader::Var(const TArrayOfString& names) {
  // Names are compared without case; callers store the -1 of an unknown name as it is.
  return IndexOfNoCase(names, Text());
}

// ---------------------------------------------------------------------------------------
// The keyword table, in the order the keywords are tested

const std::vector<TModelLoader::TKeyword>& TModelLoader::KeywordTable() {
  using L = TModelLoader;
  // Each entry pairs the keyword text with its handler, whether the [LOD] stage gate applies, and
  // whether a current material is required; only the texture-map entries and [matl_allcolor] set
  // the last flag. The table is static, so KeywordIndex can keep string_views of its names.
  static const std::vector<TKeyword> table = {
      {"[LOD]", &L::LodKeyword, false, false},
      {"[VFDmaxmin]", &L::BoundingBoxKeyword, false, false},
      {"[detail_factor]", &L::DetailFactorKeyword, false, false},
      {"[tex_detail_factor]", &L::TexDetailFactorKeyword, false, false},
      {"[noDistanceCheck]", &L::NoDistanceCheckKeyword, false, false},
      {"[CTC]", &L::CtcKeyword, false, false},
      {"[CTCTexture]", &L::CtcTextureKeyword, false, false},
      {"[texttexture]", &L::TextTextureKeyword, false, false},
      {"[texttexture_enh]", &L::TextTextureEnhKeyword, false, false},
      {"[mesh]", &L::MeshKeyword, true, false},
      {"[viewpoint]", &L::ViewpointKeyword, true, false},
      {"[shadow]", &L::ShadowKeyword, true, false},
      {"[isshadow]", &L::IsShadowKeyword, true, false},
      {"[mouseevent]", &L::MouseEventKeyword, true, false},
      {"[setbone]", &L::SetBoneKeyword, true, false},
      {"[newanim]", &L::NewAnimKeyword, true, false},
      {"origin_trans", &L::OriginTransKeyword, true, false},
      {"origin_rot_x", &L::OriginRotXKeyword, true, false},
      {"origin_rot_y", &L::OriginRotYKeyword, true, false},
      {"origin_rot_z", &L::OriginRotZKeyword, true, false},
      {"origin_from_mesh", &L::OriginFromMeshKeyword, true, false},
      {"anim_rot", &L::AnimRotKeyword, true, false},
      {"anim_trans", &L::AnimTransKeyword, true, false},
      {"offset", &L::OffsetKeyword, true, false},
      {"delay", &L::DelayKeyword, true, false},
      {"maxspeed", &L::MaxSpeedKeyword, true, false},
      {"[visible]", &L::VisibleKeyword, true, false},
      {"[illumination]", &L::IlluminationKeyword, true, false},
      {"[illumination_interior]", &L::IlluminationInteriorKeyword, true, false},
      {"[light]", &L::LightKeyword, true, false},
      {"[light_enh]", &L::LightEnhKeyword, true, false},
      {"[light_enh_2]", &L::LightEnh2Keyword, true, false},
      {"[spotlight]", &L::SpotLightKeyword, true, false},
      {"[interiorlight]", &L::InteriorLightKeyword, true, false},
      {"[texchanges]", &L::TexChangesKeyword, true, false},
      {"[matl]", &L::MatlKeyword, true, false},
      {"[matl_change]", &L::MatlChangeKeyword, true, false},
      {"[texcoordtransY]", &L::TexCoordTransYKeyword, true, false},
      {"[matl_item]", &L::MatlItemKeyword, true, false},
      {"[matl_alpha]", &L::MatlAlphaKeyword, true, false},
      {"[matl_texadress_mirror]", &L::TexAddressMirrorKeyword, true, false},
      {"[matl_texadress_clamp]", &L::TexAddressClampKeyword, true, false},
      {"[matl_texadress_border]", &L::TexAddressBorderKeyword, true, false},
      {"[matl_texadress_mirroronce]", &L::TexAddressMirrorOnceKeyword, true, false},
      {"[matl_noZwrite]", &L::NoZWriteKeyword, true, false},
      {"[matl_noZcheck]", &L::NoZCheckKeyword, true, false},
      {"[matl_Zbias]", &L::ZBiasKeyword, true, false},
      {"[alphascale]", &L::AlphaScaleKeyword, true, false},
      {"[useTextTexture]", &L::UseTextTextureKeyword, true, false},
      {"[matl_freetex]", &L::FreeTexKeyword, true, false},
      {"[matl_lightmap]", &L::LightMapKeyword, true, true},
      {"[matl_nightmap]", &L::NightMapKeyword, true, true},
      {"[matl_envmap]", &L::EnvMapKeyword, true, true},
      {"[matl_envmaprealtime]", &L::EnvMapRealtimeKeyword, true, true},
      {"[matl_bumpmap]", &L::BumpMapKeyword, true, true},
      {"[matl_envmap_mask]", &L::EnvMapMaskKeyword, true, true},
      {"[matl_transmap]", &L::TransMapKeyword, true, true},
      {"[matl_raindropmap]", &L::RaindropMapKeyword, true, true},
      {"[matl_allcolor]", &L::AllColorKeyword, true, true},
      {"[smoke]", &L::SmokeKeyword, true, false},
  };
  return table;
}

namespace {

// Keyword line -> its entry in the table. Keywords are whole lines, so one lookup finds
// the only entry that can match.
const std::unordered_map<std::string_view, size_t>& KeywordIndex() {
  static const std::unordered_map<std::string_view, size_t> index = [] {
    std::unordered_map<std::string_view, size_t> map;
    const auto& table = TModelLoader::KeywordTable();
    // emplace keeps the first entry if a name ever repeated, so the earlier table position would
    // win.
    for (size_t i = 0; i < table.size(); ++i) map.emplace(table[i].Name, i);
    return map;
  }();
  return index;
}

// Returns first × second through D3DXMatrixMultiply; with D3DX's row vectors a point is
// transformed by first and then by second.
Matrix4f Product(const Matrix4f& first, const Matrix4f& second) {
  Matrix4f result;
  D3DXMatrixMultiply(&result, &first, &second);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The loop

TModelLoader::TModelLoader(TComplObj& model, const TArrayOfString& varNames,
                           const TArrayOfString& stringVarNames, bool lowestLodOnly,
                           const TModelFileSource& files)
    : model_(model),
      varNames_(varNames),
      stringVarNames_(stringVarNames),
      lowestLodOnly_(lowestLodOnly),
      files_(files),
      in_(model.KeptText, model.Content().DecimalSeparator) {}

TStatus TModelLoader::Run(std::string_view text) {
  // Disabled regions are skipped by the line reader itself, so keywords inside them never reach
  // the table.
  in_.Lines().SetSkipDisabledRegions(true);
  in_.Lines().OpenText(text);
  // KeywordCount counts every recognised keyword line, including ones skipped by the stage gate or
  // for lack of a material.
  model_.KeywordCount = 0;
  const auto& table = KeywordTable();
  const auto& index = KeywordIndex();
  std::string line;
  try {
    while (in_.NextKeyword(line)) {
      const auto found = index.find(line);
      // Lines that are no keyword, including value lines of skipped keywords, are passed over;
      // matching is exact and case-sensitive.
      if (found == index.end()) continue;
      ++model_.KeywordCount;
      const TKeyword& keyword = table[found->second];
      // A skipped keyword consumes only its own line; its value lines come round as keyword
      // candidates and are passed over unless one equals a keyword.
      if (keyword.Gated && !stageAccepted_) continue;
      if (keyword.NeedsMaterial && currentMaterial_ == nullptr) continue;
      // Kept before the handler runs, so the value lines it reads are appended after the keyword
      // line.
      in_.KeepKeyword(line);
      // A handler returning false stops the loop without FinishLoad; the report comes from
      // failure_ or names the current line.
      if (!(this->*keyword.Act)()) return HandlerFailure();
    }
  } catch (const EConvertError&) {
    // A conversion error from any handler ends the load here, reported at the line the reader had
    // reached, without FinishLoad.
    return LoggedLoadFailure(model_.FileName, in_.LineNumber(),
                             LineErrorText(model_.FileName, in_.LineNumber()));
  }
  FinishLoad();
  return {};
}

TReport TModelLoader::HandlerFailure() const {
  // Handlers that failed inside a side file (a texture change file, a complex texture item file)
  // leave a report naming that file; any other failure names the model file at the current line.
  if (failure_) return *failure_;
  return LoadFailure(model_.FileName, in_.LineNumber(), FileNotLoadedText(model_.FileName));
}

void TModelLoader::FinishLoad() {
  // A file without [LOD] gets one threshold of 0 and every mesh moves to stage 0, so the model has
  // exactly one stage.
  if (model_.LodThresholds.empty()) {
    model_.LodThresholds.push_back(0);
    for (auto& mesh : model_.Meshes) mesh->LodIndex = 0;
  }
  // Without [VFDmaxmin] the box grows from Clear's default of ±0.1 until it covers every loaded
  // mesh.
  if (boxFromMeshes_) model_.ComputeBoundsFromMeshes();
  model_.BoxAxes = {Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}};
  // Example: BoxMin (-1, -2, -2) and BoxMax (1, 2, 2) give HalfExtents (1, 2, 2), Centre (0, 0, 0)
  // and Radius 3; the axes are reset to the unit axes on each load.
  model_.HalfExtents = (model_.BoxMax - model_.BoxMin) * 0.5f;
  model_.Centre = (model_.BoxMax + model_.BoxMin) * 0.5f;
  model_.Radius = D3DXVec3Length(&model_.HalfExtents);
  // The kept text is dropped unless the content settings ask to keep it.
  if (!model_.Content().KeepModelText) model_.KeptText.clear();
}

TAnimSubMesh* TModelLoader::CurrentMesh() const {
  // The last mesh is the one later mesh keywords edit; null before the first [mesh].
  return model_.Meshes.empty() ? nullptr : model_.Meshes.back().get();
}

TAnimStep* TModelLoader::CurrentStep() const {
  TAnimSubMesh* mesh = CurrentMesh();
  // Null until [newanim] has opened a step on the current mesh; origin and motion handlers check
  // this before touching OriginMatrices, which [newanim] grows in step with Animations.
  if (mesh == nullptr || mesh->Animations.empty()) return nullptr;
  return &mesh->Animations.back();
}

// ---------------------------------------------------------------------------------------
// Level of detail and bounding box

bool TModelLoader::LodKeyword() {
  // The threshold is pushed before the stage number is taken, so the stage is its position in the
  // list. With lowestLodOnly, [LOD] 100 then [LOD] 0: the first is pushed as stage 0, popped and
  // rejected, so its mesh keywords are skipped; the second is pushed as stage 0 again and
  // accepted, so only the zero-threshold stage survives.
  const float threshold = in_.Float();
  model_.LodThresholds.push_back(threshold);
  currentStage_ = static_cast<int32_t>(model_.LodThresholds.size()) - 1;
  if (threshold > 0 && lowestLodOnly_) {
    model_.LodThresholds.pop_back();
    stageAccepted_ = false;
  } else {
    stageAccepted_ = true;
  }
  return true;
}

bool TModelLoader::BoundingBoxKeyword() {
  // Both corners are read before anything is assigned, so a bad number leaves the box and
  // boxFromMeshes_ untouched.
  const Vector3f boxMin = in_.Vector();
  const Vector3f boxMax = in_.Vector();
  model_.BoxMin = boxMin;
  model_.BoxMax = boxMax;
  // An explicit box stops FinishLoad from growing it over the meshes.
  boxFromMeshes_ = false;
  return true;
}

bool TModelLoader::DetailFactorKeyword() {
  model_.DetailFactor = in_.Float();
  return true;
}

bool TModelLoader::TexDetailFactorKeyword() {
  model_.TexDetailFactor = in_.Float();
  return true;
}

bool TModelLoader::NoDistanceCheckKeyword() {
  model_.NoDistanceCheck = true;
  return true;
}

// ---------------------------------------------------------------------------------------
// Meshes

bool TModelLoader::MeshKeyword() {
  // The name is read first, so its value line is consumed even if building the complex texture
  // changes fails.
  const std::string name = in_.Text();
  // The collected complex texture changes are built once, at the first [mesh]; a failure there
  // ends the load with its report in failure_.
  if (!ctcDone_) {
    ctcDone_ = true;
    if (!BuildComplexTextureChanges()) return false;
  }
  const TAnimSubMesh* previous = CurrentMesh();
  // Builds a fresh mesh named from the file at the current stage; it takes over the previous
  // mesh's interior light slots, so [illumination_interior] carries on to later meshes until it is
  // set again.
  auto newMesh = [&] {
    auto mesh = std::make_unique<TAnimSubMesh>();
    mesh->MeshFile = name;
    mesh->LodIndex = currentStage_;
    if (previous != nullptr) mesh->InteriorLightSlots = previous->InteriorLightSlots;
    return mesh;
  };
  // Material keywords after a new [mesh] do nothing until a [matl] picks a material of this mesh.
  currentMaterial_ = nullptr;

  auto mesh = newMesh();
  const std::string path = model_.BasePath + "model\\" + name;
  if (!files_.LoadMesh(*model_.Context, *mesh, path, model_.BasePath + "texture\\")) {
    // The slot stays, so later mesh numbers ([setbone], material changes) keep their
    // meaning; an empty mesh that never loaded is neither drawn nor counted in the bounds.
    WriteLog(FileNotLoadedText(path), LogLevel::Error);
    mesh = newMesh();
  }
  // Every bone starts at -1 until [setbone] assigns it a mesh number.
  mesh->BoneMeshes.assign(mesh->BoneNames.size(), -1);
  model_.Meshes.push_back(std::move(mesh));
  return true;
}

bool TModelLoader::ViewpointKeyword() {
  // Value lines are read before the mesh check in each mesh handler, so they are consumed even
  // before the first [mesh].
  const int32_t value = in_.Int();
  // Cut to 8 bits: a written 300 becomes 44.
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->Viewpoint = static_cast<uint8_t>(value & 0xFF);
  return true;
}

bool TModelLoader::ShadowKeyword() {
  // The value line is read and ignored; the keyword alone sets the flag.
  in_.Text();
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->CastsShadow = true;
  return true;
}

bool TModelLoader::IsShadowKeyword() {
  in_.Text();
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->IsShadow = true;
  return true;
}

bool TModelLoader::MouseEventKeyword() {
  std::string name = in_.Text();
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->MouseEvent = std::move(name);
  return true;
}

bool TModelLoader::SetBoneKeyword() {
  const std::string bone = in_.Text();
  const int32_t value = in_.Int();
  TAnimSubMesh* mesh = CurrentMesh();
  if (mesh == nullptr) return true;
  // Every bone with exactly that name gets the value; the bound covers both lists, which
  // MeshKeyword sizes equally.
  for (size_t i = 0; i < mesh->BoneNames.size() && i < mesh->BoneMeshes.size(); ++i) {
    if (mesh->BoneNames[i] == bone) mesh->BoneMeshes[i] = value;
  }
  return true;
}

bool TModelLoader::VisibleKeyword() {
  const int32_t var = in_.Var(varNames_);
  const int32_t value = in_.Int();
  if (TAnimSubMesh* mesh = CurrentMesh()) {
    // An unknown variable name is stored as -1.
    mesh->VisibleVar = var;
    mesh->VisibleValue = value;
  }
  return true;
}

bool TModelLoader::IlluminationKeyword() {
  const int32_t value = in_.Int();
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->Illumination = static_cast<uint8_t>(value & 0xFF);
  return true;
}

bool TModelLoader::IlluminationInteriorKeyword() {
  std::array<int8_t, 4> slots{};
  // Each of the four values is cut to a byte and read back as signed, so 255 becomes -1 and 128
  // becomes -128.
  for (int8_t& slot : slots) slot = static_cast<int8_t>(static_cast<uint8_t>(in_.Int() & 0xFF));
  if (TAnimSubMesh* mesh = CurrentMesh()) mesh->InteriorLightSlots = slots;
  return true;
}

// ---------------------------------------------------------------------------------------
// Animation

bool TModelLoader::NewAnimKeyword() {
  TAnimSubMesh* mesh = CurrentMesh();
  if (mesh == nullptr) return true;
  // The origin, its inverse and the step are pushed together, so the back() of each belongs to the
  // same step; the origin starts as identity.
  mesh->OriginMatrices.push_back(IdentityMatrix);
  mesh->OriginInverses.push_back(IdentityMatrix);
  mesh->Animations.push_back(TAnimStep{});
  return true;
}

void TModelLoader::SetOrigin(const Matrix4f& matrix) {
  TAnimSubMesh* mesh = CurrentMesh();
  // Callers check CurrentStep first, which guarantees a mesh with at least one origin entry.
  mesh->OriginMatrices.back() = matrix;
  Matrix4f inverse;
  // D3DXMatrixInverse returns null for a singular matrix.
  if (D3DXMatrixInverse(&inverse, nullptr, &matrix) == nullptr) {
    // A stale inverse would leave the mesh somewhere unrelated; identity is at least defined.
    WriteLog("In \"" + model_.FileName + "\" the origin in line " + IntToStr(in_.LineNumber()) +
                 " cannot be inverted; the identity is used instead!",
             LogLevel::Warning);
    inverse = IdentityMatrix;
  }
  mesh->OriginInverses.back() = inverse;
}

bool TModelLoader::OriginTransKeyword() {
  // The vector is read before the step check, so its three lines are consumed either way.
  const Vector3f shift = in_.Vector();
  if (CurrentStep() == nullptr) return true;
  Matrix4f translation;
  D3DXMatrixTranslation(&translation, shift.x, shift.y, shift.z);
  // The translation goes in front of the accumulated origin, so with row vectors it acts on a
  // point before the origin steps written earlier.
  SetOrigin(Product(translation, CurrentMesh()->OriginMatrices.back()));
  return true;
}

void TModelLoader::RotateOrigin(const Matrix4f& rotation) {
  SetOrigin(Product(rotation, CurrentMesh()->OriginMatrices.back()));
}

bool TModelLoader::OriginRotXKeyword() {
  const float angle = DegToRad(in_.Float());
  if (CurrentStep() == nullptr) return true;
  Matrix4f rotation;
  RotateOrigin(*D3DXMatrixRotationX(&rotation, angle));
  return true;
}

// File y is the internal z axis, file z the internal y axis.
bool TModelLoader::OriginRotYKeyword() {
  const float angle = DegToRad(in_.Float());
  if (CurrentStep() == nullptr) return true;
  Matrix4f rotation;
  RotateOrigin(*D3DXMatrixRotationZ(&rotation, angle));
  return true;
}

bool TModelLoader::OriginRotZKeyword() {
  const float angle = DegToRad(in_.Float());
  if (CurrentStep() == nullptr) return true;
  Matrix4f rotation;
  RotateOrigin(*D3DXMatrixRotationY(&rotation, angle));
  return true;
}

bool TModelLoader::OriginFromMeshKeyword() {
  if (CurrentStep() == nullptr) return true;
  // Replaces the accumulated origin with the mesh's own local matrix instead of multiplying onto
  // it.
  SetOrigin(CurrentMesh()->LocalMatrix);
  return true;
}

bool TModelLoader::ReadMotion(uint8_t kind) {
  const std::string name = in_.Text();
  const float factor = in_.Float();
  // Both lines are read first; an unknown variable or a missing step leaves the step as it was.
  const int32_t var = IndexOfNoCase(varNames_, name);
  TAnimStep* step = CurrentStep();
  if (var < 0 || step == nullptr) return true;
  step->Var = var;
  step->Factor = factor;
  step->Kind = kind;
  // Delay and MaxSpeed are reset to 0, so delay and maxspeed take effect only after anim_rot or
  // anim_trans; offset is kept.
  step->Delay = 0;
  step->MaxSpeed = 0;
  return true;
}

bool TModelLoader::AnimRotKeyword() {
  return ReadMotion(0);
}

bool TModelLoader::AnimTransKeyword() {
  return ReadMotion(1);
}

bool TModelLoader::OffsetKeyword() {
  const float value = in_.Float();
  if (TAnimStep* step = CurrentStep()) step->Offset = value;
  return true;
}

bool TModelLoader::DelayKeyword() {
  const float value = in_.Float();
  if (TAnimStep* step = CurrentStep()) step->Delay = value;
  return true;
}

bool TModelLoader::MaxSpeedKeyword() {
  const float value = in_.Float();
  if (TAnimStep* step = CurrentStep()) step->MaxSpeed = value;
  return true;
}

// ---------------------------------------------------------------------------------------
// The model

void TComplObj::Clear() {
  ExternalLighting = false;
  KeptText.clear();
  // This ±0.1 box is where FinishLoad starts growing over the meshes when the file has no
  // [VFDmaxmin].
  BoxMax = Vector3f{0.1f, 0.1f, 0.1f};
  BoxMin = Vector3f{-0.1f, -0.1f, -0.1f};
  FileName.clear();
  BasePath.clear();
  Meshes.clear();
  TexChangeMasters.clear();
  MatlChangeMasters.clear();
  FreeTextures.clear();
  LodThresholds.clear();
  SpotLights.clear();
  CtcSets.clear();
  TextTextures.clear();
  StringVarCount = 0;
  BoxAxes = {Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}};
  HalfExtents = Vector3f{};
  Centre = Vector3f{};
  Radius = 0;
  TexDetailFactor = 1;
  DetailFactor = 1;
  NoDistanceCheck = false;
  UsesSkinning = false;
}

TStatus TComplObj::LoadModel(TRenderContext& context, std::string_view fileName, std::string_view basePath,
                             const TArrayOfString& varNames, const TArrayOfString& stringVarNames,
                             bool lowestLodOnly) {
  Clear();
  Context = &context;
  FileName = std::string(fileName);
  BasePath = std::string(basePath);
  std::string text;
  if (!content_.Folders.ReadFileBytes(fileName, text))
    return LoggedLoadFailure(fileName, 0, FileNotLoadedText(fileName));
  // The content folders serve the side files read during the load: texture change files and
  // complex texture item files.
  const TModelFileSource contentFolder(content_.Folders);
  return LoadModelFromText(context, text, fileName, basePath, varNames, stringVarNames, lowestLodOnly,
                           contentFolder);
}

TStatus TComplObj::LoadModelFromText(TRenderContext& context, std::string_view text,
                                     std::string_view fileName, std::string_view basePath,
                                     const TArrayOfString& varNames, const TArrayOfString& stringVarNames,
                                     bool lowestLodOnly, const TModelFileSource& files) {
  Clear();
  Context = &context;
  FileName = std::string(fileName);
  BasePath = std::string(basePath);
  try {
    // The loader writes into this model and holds its references to the name lists and file source
    // only while Run is in progress.
    TModelLoader loader(*this, varNames, stringVarNames, lowestLodOnly, files);
    return loader.Run(text);
  } catch (const std::exception& error) {
    // The loop turns the parsers' conversion errors into line errors; what else is thrown
    // (the standard library's errors, memory running out) ends the load here.
    return LoggedLoadFailure(fileName, 0, FileNotLoadedText(fileName) + " " + error.what());
  }
}

int32_t TComplObj::SelectLod(float apparentSize) const {
  if (LodThresholds.empty()) return 0;
  const size_t last = LodThresholds.size() - 1;
  // Thresholds are tested in file order and the first one the size reaches wins; the last stage
  // takes every smaller size. Example: thresholds [100, 50, 0] give stage 1 for 70 and stage 2 for
  // 10.
  for (size_t i = 0; i < last; ++i) {
    if (apparentSize >= LodThresholds[i]) return static_cast<int32_t>(i);
  }
  return static_cast<int32_t>(last);
}

void TComplObj::ComputeBoundsFromMeshes() {
  for (const auto& mesh : Meshes) {
    // Meshes not marked Loaded add nothing to the box.
    if (!mesh->Loaded) continue;
    BoxMax = MaxVector3f(BoxMax, mesh->BoxMax);
    BoxMin = MinVector3f(BoxMin, mesh->BoxMin);
  }
}

int32_t TComplObj::InteriorLightCount() const {
  size_t count = 0;
  // Interior lights are numbered across meshes in mesh order; FindInteriorLight uses the same
  // numbering.
  for (const auto& mesh : Meshes) count += mesh->InteriorLights.size();
  return static_cast<int32_t>(count);
}

const TInteriorLight* TComplObj::FindInteriorLight(int32_t number) const {
  if (number < 0) return nullptr;
  size_t rest = static_cast<size_t>(number);
  // Example: meshes with 2 and 3 lights, number 3: 3 is not below 2, so rest becomes 1, which
  // picks the second light of the second mesh. Numbers past the total give null.
  for (const auto& mesh : Meshes) {
    if (rest < mesh->InteriorLights.size()) return &mesh->InteriorLights[rest];
    rest -= mesh->InteriorLights.size();
  }
  return nullptr;
}

}  // namespace zarv::engine
