// Segment generation for a street of ten profiles (two lanes with markings, kerbs,
// sidewalks and verges) on a 100 m curve of radius 100 m with a vertical curve: the work
// the junction editor repeats for every template and path it rebuilds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/d3d_init.h"
#include "engine/splines/spline_segment.h"

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

std::string Point(float x, float y, float u, float v) {
  return "[profilepnt]\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n" + std::to_string(u) + "\n" +
         std::to_string(v) + "\n";
}

// Ten profiles over three textures, 24 points in all.
std::string TenProfileStreet() {
  std::string text = "[texture]\nroad.bmp\n[texture]\nsidewalk.bmp\n[texture]\ngrass.bmp\n";
  const auto profile = [&](int texture, const std::string& points) {
    text += "[profile]\n" + std::to_string(texture) + "\n" + points;
  };
  profile(2, Point(-10, 0.15f, 0, 0.2f) + Point(-8, 0.15f, 1, 0.2f));
  profile(1, Point(-8, 0.15f, 0, 0.25f) + Point(-6, 0.15f, 0.5f, 0.25f) + Point(-5, 0.15f, 1, 0.25f));
  profile(1, Point(-5, 0.15f, 1, 0.25f) + Point(-5, 0, 0.995f, 0.25f));
  profile(0, Point(-5, 0, 0, 0.125f) + Point(-1.5f, 0, 0.5f, 0.125f) + Point(0, 0, 1, 0.125f));
  profile(0, Point(0, 0, 1, 0.125f) + Point(1.5f, 0, 0.5f, 0.125f) + Point(5, 0, 0, 0.125f));
  profile(1, Point(5, 0, 0.995f, 0.25f) + Point(5, 0.15f, 1, 0.25f));
  profile(1, Point(5, 0.15f, 1, 0.25f) + Point(6, 0.15f, 0.5f, 0.25f) + Point(8, 0.15f, 0, 0.25f));
  profile(2, Point(8, 0.15f, 1, 0.2f) + Point(10, 0.15f, 0, 0.2f));
  profile(2, Point(-10, 0.15f, 0, 0.2f) + Point(-10, -0.5f, 1, 0.2f));
  profile(2, Point(10, -0.5f, 0, 0.2f) + Point(10, 0.15f, 1, 0.2f));
  return text;
}

TCoordSystem CurveWithCrest() {
  TCoordSystem shape;
  shape.Radius = 100;
  shape.HalfGradeChange = 0.0005f;
  shape.Grade = -0.02f;
  return shape;
}

// One device for every benchmark of the run.
IDirect3DDevice9* BenchDevice() {
  static IDirect3D9* direct3D = nullptr;
  static IDirect3DDevice9* device = nullptr;
  static D3DPRESENT_PARAMETERS parameters;
  if (!device) InitDirect3D(nullptr, 64, 64, direct3D, device, parameters);
  return device;
}

void BM_GenerateSegment(benchmark::State& state) {
  TRenderContext context(BenchDevice());
  TSplineObject spline(&context, "street.sli", TenProfileStreet());
  TSplineSegment segment;
  segment.Spline = &spline;
  segment.Length = 100;
  for (auto _ : state) {
    segment.Generate(context, std::make_unique<TCoordSystem>(CurveWithCrest()), false, 0, 0, 1, 1, 1, 1);
    benchmark::DoNotOptimize(segment.Ready);
  }
  if (!segment.Ready) state.SkipWithError("no mesh was generated");
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices"] = segment.VertexCount;
  state.counters["indices"] = segment.IndexCount;
}
BENCHMARK(BM_GenerateSegment);

// The sweep alone, without the mesh and its normals.
void BM_BuildTemplate(benchmark::State& state) {
  TSplineObject spline(nullptr, "street.sli", TenProfileStreet());
  const int32_t steps = SegmentStepCount(CurveWithCrest(), 100);
  for (auto _ : state) {
    spline.BuildTemplate(steps, false, false, 100, 0, 0, 0, 1, 1, 1, 1);
    benchmark::DoNotOptimize(spline.TemplateVertices.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildTemplate);

}  // namespace

BENCHMARK_MAIN();
