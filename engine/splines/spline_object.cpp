/*
 * Reads a spline definition through a keyword reader, from a content file or from text in memory,
 * into profiles, height profiles, paths and one material per texture. Each [texture] line is
 * resolved to a folder beside the definition or to the main texture folder. The texture is
 * registered in the render context's texture manager when one exists. After reading, Load derives
 * HalfCantWidth when it was not given. It also works out MaxSubdivisions from the profile point
 * counts, so that a swept segment fits one mesh.
 */
#include "engine/splines/spline_object.h"

#include <algorithm>

#include "engine/foundation/content_context.h"
#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// The folder a spline texture is registered from: beside the definition, else the main
// texture folder, else none (with a warning).
std::string SplineTextureFolder(const TContentFolders& folders, std::string_view splineFileName,
                                std::string_view name) {
  // For "roads\\a.sli" and "x.bmp", "roads\\texture\\x.bmp" is tried before "texture\\x.bmp".
  const std::string besideSpline = ExtractFilePath(splineFileName) + "texture\\";
  if (folders.FileExists(besideSpline + std::string(name))) return besideSpline;
  if (folders.FileExists("texture\\" + std::string(name))) return "texture\\";
  WriteLog("Did not find texture file \"" + std::string(name) + "\"!", LogLevel::Warning);
  // The empty folder makes the caller register the bare name as it stands.
  return {};
}

int32_t RegisterSplineTexture(TRenderContext* context, const std::string& path) {
  // Without a texture manager (a program that only inspects definitions) there is nothing
  // to register with; the material then has no texture.
  if (!context || !context->TextureManager) return -1;
  // Spline textures get their variants registered, are loaded only when first drawn, and go to the
  // default pool.
  return context->TextureManager->GetTexture(path, /*withVariants=*/true, /*alphaOnly=*/false,
                                             /*loadNow=*/false,
                                             /*managed=*/false);
}

}  // namespace

TMaterialProp SplineTextureMaterial(int32_t textureIndex) {
  TMaterialProp material;
  material.TextureIndex = textureIndex;
  material.TextTexture = -1;
  material.GlobalLightMap = true;
  material.EnvMapRealtime = true;
  material.EnvMapTexture = 0;
  material.EnvMapIntensity = 0.5f;
  // Zeroing first leaves every material field not set below at 0.
  material.Material = D3DMATERIAL9{};
  material.Material.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
  material.Material.Ambient = D3DCOLORVALUE{1, 1, 1, 0};
  material.Material.Power = 5;
  return material;
}

TSplineObject::TSplineObject(TRenderContext* context, const TContentContext* content,
                             std::string_view fileName)
    : FileName(fileName),
      context_(context),
      folders_(content ? &content->Folders : (context ? &context->Folders() : &WorkingFolderLookup())) {
  TKeywordReader reader(content ? content->DecimalSeparator : ContentDecimalSeparator);
  // An unopenable file leaves every field at its default, e.g. MaxSubdivisions 0.
  if (!reader.Open(*folders_, fileName)) return;
  Load(reader);
}

TSplineObject::TSplineObject(TRenderContext* context, std::string_view fileName, std::string_view text)
    : FileName(fileName),
      context_(context),
      folders_(context ? &context->Folders() : &WorkingFolderLookup()) {
  TKeywordReader reader;
  reader.OpenText(text);
  Load(reader);
}

void TSplineObject::AddTexture(std::string_view name) {
  const std::string folder = SplineTextureFolder(*folders_, FileName, name);
  Textures.push_back(SplineTextureMaterial(RegisterSplineTexture(context_, folder + std::string(name))));
}

void TSplineObject::Load(TKeywordReader& reader) {
  int64_t points = 0;
  int64_t quadIndices = 0;
  std::string line;
  while (reader.NextLine(line)) {
    if (line == "[length]") {
      NominalLength = reader.ReadFloat();
    } else if (line == "[texture]") {
      AddTexture(reader.ReadText());
    } else if (line == "[heightprofile]") {
      THeightProfile height;
      height.XLeft = reader.ReadFloat();
      height.XRight = reader.ReadFloat();
      height.HeightLeft = reader.ReadFloat();
      height.HeightRight = reader.ReadFloat();
      HeightProfiles.push_back(height);
      MinProfileX = std::min(MinProfileX, height.XLeft);
      MaxProfileX = std::max(MaxProfileX, height.XRight);
    } else if (line == "[profile]") {
      TProfile profile;
      profile.TextureIndex = reader.ReadInt();
      Profiles.push_back(profile);
    } else if (line == "[profilepnt]") {
      TProfilePoint point;
      point.X = reader.ReadFloat();
      point.Y = reader.ReadFloat();
      point.U = reader.ReadFloat();
      point.VPerMetre = reader.ReadFloat();
      if (Profiles.empty()) continue;
      std::vector<TProfilePoint>& profilePoints = Profiles.back().Points;
      ++points;
      // Each point after a profile's first adds one quad strip of 6 indices per subdivision, e.g.
      // a profile of 4 points counts 4 points and 18 quad indices.
      if (!profilePoints.empty()) quadIndices += 6;
      profilePoints.push_back(point);
    } else if (line == "[path]") {
      TSplinePath path;
      path.Kind = static_cast<uint8_t>(reader.ReadInt());
      path.X = reader.ReadFloat();
      path.Y = reader.ReadFloat();
      path.Width = reader.ReadFloat();
      path.Direction = static_cast<uint8_t>(reader.ReadInt());
      Paths.push_back(path);
    } else if (line == "[halfcantwidth]") {
      HalfCantWidth = reader.ReadFloat();
    } else if (line == "[onlyeditor]") {
      OnlyEditor = true;
    }
  }

  // The default -1 becomes the larger distance of a profile edge from the centre line, e.g.
  // MinProfileX -3 and MaxProfileX 4 give 4.
  if (HalfCantWidth < 0) HalfCantWidth = std::max(-MinProfileX, MaxProfileX);
  // (n + 1) x points vertices and n x quad indices must fit one segment mesh.
  if (points > 0 && quadIndices > 0) {
    // E.g. 4 points and 18 quad indices give min(2580 / 4 - 1, 3870 / 18) = min(644, 215) = 215
    // subdivisions.
    MaxSubdivisions = static_cast<int32_t>(
        std::min<int64_t>(SplineMaxVertices / points - 1, SplineMaxIndices / quadIndices));
  }
}

}  // namespace zarv::engine
