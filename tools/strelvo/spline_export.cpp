#include "tools/strelvo/spline_export.h"

#include <memory>

#include "engine/foundation/numbers.h"
#include "engine/render/d3d_init.h"
#include "engine/render/texture_manager.h"
#include "engine/splines/spline_segment.h"
#include "platform/fs/content_path.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::strelvo {

namespace {

// The texture manager lives only for the export and goes with it, whatever happens.
class ScopedTextureManager {
 public:
  ScopedTextureManager() { TextureManager = std::make_unique<TTextureMan>(); }
  ~ScopedTextureManager() { TextureManager.reset(); }
  ScopedTextureManager(const ScopedTextureManager&) = delete;
  ScopedTextureManager& operator=(const ScopedTextureManager&) = delete;
};

}  // namespace

TSplineExport ExportSplineMesh(std::string_view splineFileName) {
  TSplineExport result;
  result.OutputName = ChangeFileExt(splineFileName, ".x");
  ScopedTextureManager textures;
  std::unique_ptr<TSplineObject> spline;
  try {
    spline = std::make_unique<TSplineObject>(splineFileName);
  } catch (const EConvertError& error) {
    result.Result = TSplineExportResult::BadDefinition;
    result.Message = error.what();
    return result;
  }

  TSplineSegment segment;
  segment.Spline = spline.get();
  segment.Length = SplineExportLength;
  segment.Generate(std::make_unique<TCoordSystem>(), /*swapYZ=*/true, 0, 0, 1, 1, 1, 1);
  // Without a mesh there is nothing to save; an older .x file stays as it is.
  if (!segment.Ready || !segment.Mesh) {
    result.Result = TSplineExportResult::NoMesh;
    return result;
  }
  const HRESULT saved = D3DXSaveMeshToXA(result.OutputName.c_str(), segment.Mesh.Get(), nullptr, nullptr,
                                         nullptr, 0, D3DXF_FILEFORMAT_TEXT);
  result.Result = SUCCEEDED(saved) ? TSplineExportResult::Written : TSplineExportResult::NotSaved;
  return result;
}

std::string SplineExportProblem(std::string_view splineFileName, const TSplineExport& result) {
  const std::string name(splineFileName);
  switch (result.Result) {
    case TSplineExportResult::Written:
      return {};
    case TSplineExportResult::NoMesh:
      return "\"" + name + "\" gives no mesh (no profile of two points with a texture, or editor only)!";
    case TSplineExportResult::NotSaved:
      return "The file \"" + result.OutputName + "\" could not be written!";
    case TSplineExportResult::BadDefinition:
      return "The file \"" + name + "\" could not be loaded! " + result.Message;
  }
  return {};
}

}  // namespace zarv::tools::strelvo
