// The model of a scenery object or vehicle, read from its model configuration file: the
// meshes with their level-of-detail stages, animation steps and visibility switches, the
// material edits, texture and material changes, text and free textures, lights and smoke.
//
// One TComplObj is shared by every placed copy of its object; the copies keep their own
// state elsewhere and only read what is here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/content_context.h"
#include "engine/foundation/geometry.h"
#include "engine/foundation/report.h"
#include "engine/render/change_objects.h"
#include "engine/render/material_manager.h"
#include "engine/render/mesh_objects.h"

namespace zarv::engine {

using TArrayOfString = std::vector<std::string>;

// One animation step of a mesh: the motion that one variable drives about (or along) the
// x axis of the step's origin frame.
struct TAnimStep {
  int32_t Var = -1;  // numeric variable, -1 none
  float Factor = 0;
  uint8_t Kind = 0;  // 0 rotation in degrees, 1 translation in metres
  float Offset = 0;
  float Delay = 0;
  float MaxSpeed = 0;
};

// A vertex of a light cone fan.
struct TConeVertex {
  Vector3f Position;
  platform::D3DCOLOR Colour = 0;
  Vector2f TexCoord;
};

// A light sprite of a mesh.
class TLampensetting {
 public:
  int32_t Var = -1;
  float SpriteSize = 0.1f;
  int32_t Colour = 255;  // red + green x 256 + blue x 65536
  float NegInvDistance = -25.0f;
  Vector3f Position;
  Vector3f Direction{1, 0, 0};
  Vector3f Direction2{0, 1, 0};
  bool Omni = true;
  uint8_t DirMode = 2;
  float Brightness = 1.0f;
  float DepthBias = 0.1f;
  uint8_t SpriteFlags = 1;
  std::string SpriteTexture;  // empty: the standard sprite texture
  bool ConeOn = true;
  float ConeOuterAngle = Pi32;
  float ConeInnerAngle = Pi32 / 2;
  // The cone fan as a triangle list, and its texture (-1 none).
  std::vector<TConeVertex> ConeVertices;
  int32_t ConeTexture = -1;
};

struct TSpotLight {
  Vector3f Position;
  Vector3f Direction;
  float Red = 0, Green = 0, Blue = 0;  // 0 .. 1
  float Range = 0;
  float Theta = 0, Phi = 0;  // radians
};

struct TInteriorLight {
  Vector3f Position;
  int32_t Var = -1;
  int32_t Colour = 0;  // red + green x 256 + blue x 65536
  float Distance = 0;
};

// A smoke source of a mesh. Parameter k takes the value of variable ValueVars[k], or the
// constant Values[k] when that is -1.
class TRauch {
 public:
  static constexpr int ParameterCount = 13;

  Matrix4f WorldMatrix = IdentityMatrix;
  Vector3f Position;
  Vector3f Direction;
  std::array<float, ParameterCount> Values{};
  std::array<int32_t, ParameterCount> ValueVars;

  TRauch() { ValueVars.fill(-1); }
};

struct TCTCSetVar {
  int32_t Var = -1;
  float Value = 0;
};

// A complex texture change: a variable that picks one of several named sets.
struct TCTCSet {
  int32_t Var = -1;
  TArrayOfString SetNames;
  std::vector<std::vector<TCTCSetVar>> SetVars;  // per set, grown up to the last set with a [setvar]
};

// A texture that shows the value of a string variable in a bitmap font.
struct TOFTTex {
  int32_t StringVar = -1;
  std::string FontName;
  int32_t Width = 0;
  int32_t Height = 0;
  bool FontColours = false;
  uint8_t Red = 0, Green = 0, Blue = 0;
  uint8_t Align = 0;
  uint16_t Grid = 1;
};

// A mesh of the model. One whose file failed to load keeps its place in Meshes (so mesh
// numbers stay right) with Loaded false and no geometry: it is not drawn and not counted in
// the bounds.
class TAnimSubMesh : public TD3DMeshFileObject {
 public:
  std::string MeshFile;
  std::vector<Matrix4f> OriginMatrices;
  std::vector<Matrix4f> OriginInverses;
  std::vector<TAnimStep> Animations;
  int32_t VisibleVar = -1;
  int32_t VisibleValue = 0;
  std::vector<std::unique_ptr<TRauch>> Smokes;
  std::vector<std::unique_ptr<TLampensetting>> Lights;
  std::vector<TInteriorLight> InteriorLights;
  std::vector<int32_t> BoneMeshes;  // per bone name: the mesh that drives it, -2 and below external, -1 none
  std::string MouseEvent;
  int32_t LodIndex = 0;
  uint8_t Illumination = 4;
  std::array<int8_t, 4> InteriorLightSlots{0, 1, 2, 3};
  uint8_t Viewpoint = 0;
  bool CastsShadow = false;
  bool IsShadow = false;
};

// Where the loader gets the files a model names besides itself: texture-change files,
// complex-texture-change item files and meshes. The default reads the content folder;
// tests and fuzzing hand in files from memory.
class TModelFileSource {
 public:
  // Reads the content through `folders` (relative names in its main folder); not owned.
  explicit TModelFileSource(const platform::TContentFolders& folders) : folders_(&folders) {}
  virtual ~TModelFileSource() = default;
  virtual bool ReadFile(std::string_view path, std::string& bytes) const;
  // Names of the files in folder matching pattern, in the order a directory search gives them.
  virtual std::vector<std::string> FindFiles(std::string_view folder, std::string_view pattern) const;
  virtual bool LoadMesh(TRenderContext& context, TAnimSubMesh& mesh, std::string_view path,
                        std::string_view textureFolder) const;

 protected:
  // For sources that hold their files themselves.
  TModelFileSource() = default;

 private:
  const platform::TContentFolders* folders_ = nullptr;
};

class TComplObj {
 public:
  // Loads read numbers, keep their text (KeepModelText) and draw text textures (the host's
  // fonts) as `content` says; the context outlives the model.
  explicit TComplObj(TContentContext& content) : content_(content) {}
  TComplObj(const TComplObj&) = delete;
  TComplObj& operator=(const TComplObj&) = delete;
  ~TComplObj() = default;

  // Reads the model configuration fileName; basePath is the object's folder with a trailing
  // backslash. Every load starts from an empty model, so a second load never mixes files.
  // A failed load keeps what was read up to the failure. Material change masters whose
  // material was not found have MaterialIndex -1 and no items: they change nothing.
  // Meshes and textures are created in `context`, where the model then draws.
  // A failure is logged and returned: the file it lies in (this one, or the texture-change
  // or item file it names), the line where known and the text of the log line. Nothing is
  // thrown.
  TStatus LoadModel(TRenderContext& context, std::string_view fileName, std::string_view basePath,
                    const TArrayOfString& varNames, const TArrayOfString& stringVarNames, bool lowestLodOnly);
  // The same with the model text in memory and the other files from `files`.
  TStatus LoadModelFromText(TRenderContext& context, std::string_view text, std::string_view fileName,
                            std::string_view basePath, const TArrayOfString& varNames,
                            const TArrayOfString& stringVarNames, bool lowestLodOnly,
                            const TModelFileSource& files);

  // Reads a texture-change master file and appends its masters. A failure is logged and
  // returned with the file and its line.
  TStatus LoadTexChangeFile(std::string_view path, const TArrayOfString& varNames);
  TStatus LoadTexChangeFileFrom(const TModelFileSource& files, std::string_view path,
                                const TArrayOfString& varNames);

  // The level-of-detail stage for an apparent size: the first stage (the last excepted)
  // whose threshold the size reaches, else the last stage.
  int32_t SelectLod(float apparentSize) const;
  // Grows the box by the boxes of the meshes that loaded.
  void ComputeBoundsFromMeshes();
  // Interior lights are numbered over the whole model, meshes in order.
  int32_t InteriorLightCount() const;
  const TInteriorLight* FindInteriorLight(int32_t number) const;

  bool ExternalLighting = false;
  std::string KeptText;
  // Lines of the last load that were keywords of a model file; none in a file that is no
  // model configuration at all.
  int32_t KeywordCount = 0;
  Vector3f BoxMax{0.1f, 0.1f, 0.1f};
  Vector3f BoxMin{-0.1f, -0.1f, -0.1f};
  std::string FileName;
  std::string BasePath;
  // The context of the last load (not owned); none before the first.
  TRenderContext* Context = nullptr;
  std::vector<std::unique_ptr<TAnimSubMesh>> Meshes;
  std::vector<std::unique_ptr<TTexChangeMaster>> TexChangeMasters;
  std::vector<std::unique_ptr<TMatlChangeMaster>> MatlChangeMasters;
  std::vector<TFreeTex> FreeTextures;
  std::vector<float> LodThresholds;
  std::vector<TSpotLight> SpotLights;
  std::vector<TCTCSet> CtcSets;
  std::vector<TOFTTex> TextTextures;
  int32_t StringVarCount = 0;
  std::array<Vector3f, 3> BoxAxes{Vector3f{1, 0, 0}, Vector3f{0, 1, 0},
                                  Vector3f{0, 0, 1}};  // box orientation, by rows
  Vector3f HalfExtents;
  Vector3f Centre;
  float Radius = 0;
  float TexDetailFactor = 1;
  float DetailFactor = 1;
  bool NoDistanceCheck = false;
  bool UsesSkinning = false;

  TContentContext& Content() const { return content_; }

 private:
  void Clear();

  TContentContext& content_;
};

}  // namespace zarv::engine
