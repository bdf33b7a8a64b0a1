// The spline mesh export: a spline definition swept along a straight, level 20 m segment
// with z up, saved as a DirectX text mesh (.x) next to the definition. Needs a render
// context with a device; creates its texture manager for the time of the export.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_context.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::strelvo {

enum class TSplineExportResult {
  Written,
  NoMesh,         // empty, editor-only, or without a usable profile: nothing written
  TooManyPoints,  // the profiles have more points than one segment mesh can hold: nothing written
  NotSaved,       // the mesh could not be written
  BadDefinition,  // a value line of the definition is not a number
};

struct TSplineExport {
  TSplineExportResult Result = TSplineExportResult::NoMesh;
  std::string OutputName;  // the definition's name with the extension ".x"
  std::string Message;     // the conversion error's text for BadDefinition
  int WriteError = 0;      // LastWriteError() of a failed save (NotSaved)
  int PointCount = 0;      // profile points of the definition's usable profiles (TooManyPoints)
  // Profiles left out of the mesh, one line each (a texture number outside the list).
  std::vector<std::string> Warnings;
};

// Length of the exported piece in metres.
constexpr float SplineExportLength = 20.0f;

// The mesh is built on the context's device.
TSplineExport ExportSplineMesh(engine::TRenderContext& context, std::string_view splineFileName);
// A line for the user about a failed export (empty for Written).
std::string SplineExportProblem(std::string_view splineFileName, const TSplineExport& result);

}  // namespace zarv::tools::strelvo
