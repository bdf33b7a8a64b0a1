#include "tools/strelvo/spline_export.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/numbers.h"
#include "engine/render/render_context.h"
#include "engine/splines/spline_segment.h"
#include "platform/fs/content_path.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::strelvo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The context's texture manager lives only for the export and goes with it, whatever happens.
class ScopedTextureManager {
 public:
  explicit ScopedTextureManager(TRenderContext& context) : context_(context) {
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
  }
  ~ScopedTextureManager() { context_.TextureManager.reset(); }
  ScopedTextureManager(const ScopedTextureManager&) = delete;
  ScopedTextureManager& operator=(const ScopedTextureManager&) = delete;

 private:
  TRenderContext& context_;
};

// A profile whose texture number names no [texture] block gives no faces: say which.
std::vector<std::string> LeftOutProfiles(const TSplineObject& spline) {
  std::vector<std::string> warnings;
  const auto textureCount = static_cast<int64_t>(spline.Textures.size());
  for (size_t i = 0; i < spline.Profiles.size(); ++i) {
    const TProfile& profile = spline.Profiles[i];
    if (profile.Points.size() < 2 || (profile.TextureIndex >= 0 && profile.TextureIndex < textureCount))
      continue;
    warnings.push_back("profile " + std::to_string(i + 1) + " names texture " +
                       std::to_string(profile.TextureIndex) + ", but the definition has " +
                       std::to_string(textureCount) + (textureCount == 1 ? " texture" : " textures") +
                       " (numbered from 0): it is left out of the mesh");
  }
  return warnings;
}

// Points of the profiles that make faces; a segment mesh of one step needs twice as many
// vertices, so past half of SplineMaxVertices no mesh can be made at all.
int UsablePointCount(const TSplineObject& spline) {
  int points = 0;
  for (const TProfile& profile : spline.Profiles) {
    if (profile.Points.size() >= 2) points += static_cast<int>(profile.Points.size());
  }
  return points;
}

}  // namespace

TSplineExport ExportSplineMesh(TRenderContext& context, std::string_view splineFileName) {
  TSplineExport result;
  result.OutputName = ChangeFileExt(splineFileName, ".x");
  // The mesh never replaces the definition it comes from (a definition saved as "name.x").
  TRunInputs inputs;
  inputs.Add(splineFileName);
  ScopedTextureManager textures(context);
  std::unique_ptr<TSplineObject> spline;
  try {
    spline =
        std::make_unique<TSplineObject>(&context, nullptr, splineFileName);  // names mean the working folder
  } catch (const EConvertError& error) {
    result.Result = TSplineExportResult::BadDefinition;
    result.Message = error.what();
    return result;
  }

  result.Warnings = LeftOutProfiles(*spline);

  TSplineSegment segment;
  segment.Spline = spline.get();
  segment.Length = SplineExportLength;
  segment.Generate(context, std::make_unique<TCoordSystem>(), /*swapYZ=*/true, 0, 0, 1, 1, 1, 1);
  // Without a mesh there is nothing to save; an older .x file stays as it is.
  if (!segment.Ready || !segment.Mesh) {
    result.PointCount = UsablePointCount(*spline);
    const bool tooBig = spline->MaxSubdivisions < 1 && result.PointCount > 0 && !spline->OnlyEditor;
    result.Result = tooBig ? TSplineExportResult::TooManyPoints : TSplineExportResult::NoMesh;
    return result;
  }
  const HRESULT saved = D3DXSaveMeshToXA(result.OutputName.c_str(), segment.Mesh.Get(), nullptr, nullptr,
                                         nullptr, 0, D3DXF_FILEFORMAT_TEXT);
  if (FAILED(saved)) {
    result.Result = TSplineExportResult::NotSaved;
    result.WriteError = LastWriteError();
    return result;
  }
  result.Result = TSplineExportResult::Written;
  return result;
}

std::string SplineExportProblem(std::string_view splineFileName, const TSplineExport& result) {
  const std::string name(splineFileName);
  switch (result.Result) {
    case TSplineExportResult::Written:
      return {};
    case TSplineExportResult::NoMesh:
      return "\"" + name + "\" gives no mesh (no profile of two points with a texture, or editor only)!";
    case TSplineExportResult::TooManyPoints:
      return "\"" + name + "\" gives no mesh: its profiles have " + std::to_string(result.PointCount) +
             " points, more than one segment mesh can hold (at most " + std::to_string(SplineMaxVertices) +
             " vertices and " + std::to_string(SplineMaxIndices) + " indices) even for a single step!";
    case TSplineExportResult::NotSaved:
      if (result.WriteError == WriteTargetIsInput) {
        return "The mesh of \"" + name + "\" would replace the file itself: nothing was written.";
      }
      return "The file \"" + result.OutputName +
             "\" could not be written: " + WriteErrorText(result.WriteError) + "!";
    case TSplineExportResult::BadDefinition:
      return "The file \"" + name + "\" could not be loaded! " + result.Message;
  }
  return {};
}

}  // namespace zarv::tools::strelvo
