// The one load loop of a model configuration file and the state it keeps while it runs.
// Internal to the model library: the keyword handlers live in model_loader.cpp (structure,
// meshes, animation), model_materials.cpp (materials, texture changes, text textures) and
// model_lights.cpp (lights and smoke).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/keyword_file.h"
#include "engine/objects/model/compl_obj.h"

namespace zarv::engine {

// Value lines of one keyword: an end of file inside them is a conversion error like a bad
// number, and while the keyword is kept every line read is appended to the kept text.
class TModelLineReader {
 public:
  TModelLineReader(std::string& keptText, char decimalSeparator)
      : reader_(decimalSeparator), keptText_(keptText), decimalSeparator_(decimalSeparator) {}

  TKeywordReader& Lines() { return reader_; }
  int LineNumber() const { return reader_.LineNumber(); }
  // The next keyword candidate; keeping stops.
  bool NextKeyword(std::string& line);
  // The keyword line goes into the kept text, and so do its value lines from now on.
  void KeepKeyword(std::string_view line);

  std::string Text();
  float Float();
  int32_t Int();
  // Three lines x, y, z (z up) as the internal (x, z, y).
  Vector3f Vector();
  // Three integer lines red, green, blue, each cut to 8 bits: red + green x 256 + blue x 65536.
  int32_t Colour();
  // A variable name line looked up in `names` (-1 when absent).
  int32_t Var(const TArrayOfString& names);

 private:
  TKeywordReader reader_;
  std::string& keptText_;
  char decimalSeparator_;
  bool keeping_ = false;
};

// The complex texture change as the loader collects it before the first mesh.
struct TCTCArray {
  size_t SetIndex = 0;  // its entry in the model's CtcSets
  TArrayOfString Textures;
  TArrayOfString Keys;
  std::vector<TArrayOfString> SetTextures;  // per set, one full path per texture
  std::string Folder;
};

class TModelLoader {
 public:
  TModelLoader(TComplObj& model, const TArrayOfString& varNames, const TArrayOfString& stringVarNames,
               bool lowestLodOnly, const TModelFileSource& files);

  // Runs the loop over the text; a failure is logged and returned.
  TStatus Run(std::string_view text);

  using Handler = bool (TModelLoader::*)();
  struct TKeyword {
    std::string_view Name;
    Handler Act;
    bool Gated;          // ignored while no level-of-detail stage is accepted
    bool NeedsMaterial;  // without a current material only the keyword line is consumed
  };
  static const std::vector<TKeyword>& KeywordTable();

 private:
  // The handlers return false when the whole load must end (its log line written); a
  // handler that knows more than the line it stopped at leaves its report in failure_.
  bool LodKeyword();
  bool BoundingBoxKeyword();
  bool DetailFactorKeyword();
  bool TexDetailFactorKeyword();
  bool NoDistanceCheckKeyword();
  bool CtcKeyword();
  bool CtcTextureKeyword();
  bool TextTextureKeyword();
  bool TextTextureEnhKeyword();
  bool MeshKeyword();
  bool ViewpointKeyword();
  bool ShadowKeyword();
  bool IsShadowKeyword();
  bool MouseEventKeyword();
  bool SetBoneKeyword();
  bool NewAnimKeyword();
  bool OriginTransKeyword();
  bool OriginRotXKeyword();
  bool OriginRotYKeyword();
  bool OriginRotZKeyword();
  bool OriginFromMeshKeyword();
  bool AnimRotKeyword();
  bool AnimTransKeyword();
  bool OffsetKeyword();
  bool DelayKeyword();
  bool MaxSpeedKeyword();
  bool VisibleKeyword();
  bool IlluminationKeyword();
  bool IlluminationInteriorKeyword();
  bool LightKeyword();
  bool LightEnhKeyword();
  bool LightEnh2Keyword();
  bool SpotLightKeyword();
  bool InteriorLightKeyword();
  bool TexChangesKeyword();
  bool MatlKeyword();
  bool MatlChangeKeyword();
  bool TexCoordTransYKeyword();
  bool MatlItemKeyword();
  bool MatlAlphaKeyword();
  bool TexAddressMirrorKeyword();
  bool TexAddressClampKeyword();
  bool TexAddressBorderKeyword();
  bool TexAddressMirrorOnceKeyword();
  bool NoZWriteKeyword();
  bool NoZCheckKeyword();
  bool ZBiasKeyword();
  bool AlphaScaleKeyword();
  bool UseTextTextureKeyword();
  bool FreeTexKeyword();
  bool LightMapKeyword();
  bool NightMapKeyword();
  bool EnvMapKeyword();
  bool EnvMapRealtimeKeyword();
  bool BumpMapKeyword();
  bool EnvMapMaskKeyword();
  bool TransMapKeyword();
  bool RaindropMapKeyword();
  bool AllColorKeyword();
  bool SmokeKeyword();

  // The report of a handler that ended the load: its own, else the model file at this line.
  TReport HandlerFailure() const;
  bool ReadTextTexture(bool enhanced);
  bool ReadMotion(uint8_t kind);
  void RotateOrigin(const Matrix4f& rotation);
  // The origin matrix of the current step becomes `matrix`, with its inverse.
  void SetOrigin(const Matrix4f& matrix);
  // The light cone fan of a [light_enh_2] light.
  void BuildCone(TLampensetting& light);
  // Looks up the material for [matl] and [matl_change]; none (after the warning) when absent.
  int32_t LookUpMaterial(const std::string& textureName, int32_t occurrence);
  // A texture in the object's texture folder through the main manager (-1 without one).
  int32_t ModelTexture(const std::string& name, bool withVariants) const;
  // Turns the collected complex texture changes into texture change masters.
  bool BuildComplexTextureChanges();
  bool ReadItemFile(TCTCArray& ctc, const std::string& fileName, const std::string& bytes);
  void AddCtcMasters(const TCTCArray& ctc);
  void FinishLoad();

  TAnimSubMesh* CurrentMesh() const;
  TAnimStep* CurrentStep() const;

  TComplObj& model_;
  const TArrayOfString& varNames_;
  const TArrayOfString& stringVarNames_;
  const bool lowestLodOnly_;
  const TModelFileSource& files_;
  TModelLineReader in_;
  std::optional<TReport> failure_;

  int32_t currentStage_ = 0;
  bool stageAccepted_ = true;
  bool boxFromMeshes_ = true;
  bool ctcDone_ = false;
  TMaterialProp* currentMaterial_ = nullptr;
  const TMaterialProp* baseMaterial_ = nullptr;
  std::vector<TCTCArray> ctcArrays_;
  // The set the last [item] named; it stays current across item files and changes.
  // Indices, not pointers: CtcSets may still grow after the build.
  int64_t currentSetCtc_ = -1;
  size_t currentSetIndex_ = 0;
};

}  // namespace zarv::engine
