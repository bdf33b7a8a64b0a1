// Spline definitions from arbitrary bytes: the load fails cleanly or gives a definition
// whose sweep stays within the mesh limits for any step count, and whose segment mesh
// (on a device that draws nothing) can be generated and picked.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/foundation/numbers.h"
#include "engine/render/d3d_init.h"
#include "engine/splines/spline_segment.h"

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Aborts instead of throwing, so a broken rule shows up as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// The statics keep one device: it is made on the first call (64 by 64, no window) and given to
// every later input. While it stays null, creation is tried again on the next call.
IDirect3DDevice9* StartDevice() {
  static IDirect3D9* direct3D = nullptr;
  static IDirect3DDevice9* device = nullptr;
  static D3DPRESENT_PARAMETERS parameters;
  if (!device) InitDirect3D(nullptr, 64, 64, direct3D, device, parameters);
  return device;
}

// Checks the template built last: within the mesh limits, whole triangles, every index naming an
// existing vertex, and one more texture start than there are textures.
void CheckTemplate(const TSplineObject& spline) {
  Require(spline.TemplateVertices.size() <= static_cast<size_t>(SplineMaxVertices));
  Require(spline.TemplateIndices.size() <= static_cast<size_t>(SplineMaxIndices));
  Require(spline.TemplateIndices.size() % 3 == 0);
  for (uint16_t index : spline.TemplateIndices) Require(index < spline.TemplateVertices.size());
  Require(spline.TextureIndexStart.size() == spline.Textures.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRenderContext context(StartDevice());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TSplineObject> spline;
  try {
    spline = std::make_unique<TSplineObject>(&context, "fuzz.sli", text);
  } catch (const EConvertError&) {
    return 0;
  }
  // The profile must reach from at most 0 to at least 0 on x.
  Require(spline->MinProfileX <= 0 && spline->MaxProfileX >= 0);
  // Step counts from 1 up to 100000 test the limits. Even counts set the first flag and 29 sets
  // the second.
  for (int32_t steps : {1, 2, 29, 100000}) {
    spline->BuildTemplate(steps, steps % 2 == 0, steps == 29, 100, 0, 0, 0, 1, 1, 1, 1);
    CheckTemplate(*spline);
  }

  TSplineSegment segment;
  segment.Spline = spline.get();
  segment.Length = 100;
  auto shape = std::make_unique<TCoordSystem>();
  shape->Radius = 50;
  shape->HalfGradeChange = 0.001f;
  segment.Generate(context, std::move(shape), false, 0, 0, 1, 1, 1, 1);
  if (segment.Ready) {
    Require(segment.VertexCount <= SplineMaxVertices && segment.IndexCount <= SplineMaxIndices);
    float distance = 0;
    DWORD face = 0;
    // Casts a ray from (0, 10, 5) straight down onto the generated segment.
    segment.Pick(Vector3f{0, 10, 5}, Vector3f{0, -1, 0}, -1, &face, distance);
  }
  return 0;
}
