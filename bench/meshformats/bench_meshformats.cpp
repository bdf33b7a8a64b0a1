// How fast ZarvXConv turns big .x files into z3d files: reading, converting (with the
// default switches: welding, unused-material removal, merging) and writing, each
// timed, with Assimp's importer reading the same file beside it.
//
// Two generated files: one mesh of 65,535 face corners (a grid, so most corners are
// equal and weld away) and 20 meshes in translated frames, merged into one file.
//
// Memory: the allocator is told to keep freed memory, so the figures measure the work
// and not how the C library happens to return pages between iterations. The "cold"
// runs hand all free memory back before each iteration, so every page is touched
// fresh, as in a single run of the program; Assimp is measured the same way.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_to_z3d.h"
#include "engine/meshformats/z3d_file.h"
#include "platform/fs/content_path.h"

#ifdef ZARV_BENCH_WITH_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

using namespace zarv::platform;
#endif

using namespace zarv::engine;

namespace {

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// One mesh of `triangles` triangles over a grid 100 quads wide; every grid vertex has
// one normal and one texture coordinate, so all corners on a vertex are equal.
std::string GridMesh(int triangles, const std::string& indent) {
  const int columns = 100;
  const int quads = (triangles + 1) / 2;
  const int rows = (quads + columns - 1) / columns;
  const int vertexCount = (columns + 1) * (rows + 1);
  std::string text = indent + "Mesh {\r\n" + indent + " " + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v) {
    int x = v % (columns + 1), z = v / (columns + 1);
    text += indent + " " + Fixed(x * 0.5) + ";" + Fixed(0.01 * ((x * 7 + z * 3) % 11)) + ";" +
            Fixed(z * 0.5) + ";" + (v + 1 < vertexCount ? ",\r\n" : ";\r\n");
  }
  text += indent + " " + std::to_string(triangles) + ";\r\n";
  for (int t = 0; t < triangles; ++t) {
    int quad = t / 2, x = quad % columns, z = quad / columns;
    int a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
    std::string face = t % 2 == 0 ? std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(b)
                                  : std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
    text += indent + " 3;" + face + (t + 1 < triangles ? ";,\r\n" : ";;\r\n");
  }
  text += indent + " MeshNormals {\r\n" + indent + "  " + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v)
    text += indent + "  " + Fixed(0.05 * (v % 5)) + ";0.998749;" + Fixed(0.01 * (v % 3)) + ";" +
            (v + 1 < vertexCount ? ",\r\n" : ";\r\n");
  text += indent + "  " + std::to_string(triangles) + ";\r\n";
  for (int t = 0; t < triangles; ++t) {
    int quad = t / 2, x = quad % columns, z = quad / columns;
    int a = z * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
    std::string face = t % 2 == 0 ? std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(b)
                                  : std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
    text += indent + "  3;" + face + (t + 1 < triangles ? ";,\r\n" : ";;\r\n");
  }
  text += indent + " }\r\n";
  text += indent + " MeshTextureCoords {\r\n" + indent + "  " + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v)
    text += indent + "  " + Fixed((v % (columns + 1)) / double(columns)) + ";" +
            Fixed((v / (columns + 1)) * 0.01) + ";" + (v + 1 < vertexCount ? ",\r\n" : ";\r\n");
  text += indent + " }\r\n";
  text += indent + " MeshMaterialList {\r\n" + indent + "  2;\r\n" + indent + "  " +
          std::to_string(triangles) + ";\r\n";
  for (int t = 0; t < triangles; ++t)
    text += indent + "  " + (t % 7 == 0 ? "1" : "0") + (t + 1 < triangles ? ",\r\n" : ";;\r\n");
  text += indent + "  Material Paint {\r\n" + indent + "   0.800000;0.800000;0.800000;1.000000;;\r\n" +
          indent + "   20.000000;\r\n" + indent + "   1.000000;1.000000;1.000000;;\r\n" + indent +
          "   0.000000;0.000000;0.000000;;\r\n" + indent + "   TextureFilename {\r\n" + indent +
          "    \"paint.bmp\";\r\n" + indent + "   }\r\n" + indent + "  }\r\n";
  text += indent + "  Material Glass {\r\n" + indent + "   0.200000;0.300000;0.400000;0.500000;;\r\n" +
          indent + "   50.000000;\r\n" + indent + "   1.000000;1.000000;1.000000;;\r\n" + indent +
          "   0.000000;0.000000;0.000000;;\r\n" + indent + "  }\r\n";
  text += indent + " }\r\n" + indent + "}\r\n";
  return text;
}

std::string XHeader() {
  return "xof 0302txt 0032\r\n// generated for the benchmark\r\n\r\n"
         "Header {\r\n 1;\r\n 0;\r\n 1;\r\n}\r\n\r\n";
}

// 65,535 face corners in one mesh.
std::string SingleMeshFile() {
  return XHeader() + "Frame Body {\r\n" + GridMesh(21845, " ") + "}\r\n";
}

// 20 meshes of 3,276 corners each (65,520 together, within what one file holds).
std::string TwentyMeshFile() {
  std::string text = XHeader();
  for (int k = 0; k < 20; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "Part%02d", 19 - k);  // reverse order: the merge sorts them
    text += std::string("Frame ") + name +
            " {\r\n FrameTransformMatrix {\r\n  1.000000,0.000000,0.000000,0.000000,"
            "0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000," +
            Fixed(k * 60.0) + ",0.000000,0.000000,1.000000;;\r\n }\r\n" + GridMesh(1092, " ") + "}\r\n";
  }
  return text;
}

struct BenchFile {
  std::string Text;
  std::string Path;
};

const BenchFile& FileFor(int which) {
  static BenchFile files[2];
  BenchFile& file = files[which];
  if (file.Text.empty()) {
    file.Text = which == 0 ? SingleMeshFile() : TwentyMeshFile();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "zarv_bench_meshformats";
    std::filesystem::create_directories(folder);
    file.Path = (folder / (which == 0 ? "single.x" : "twenty.x")).string();
    WriteFileBytes(file.Path, file.Text);
  }
  return file;
}

std::string CaseName(const benchmark::State& state) {
  std::string name = state.range(0) == 0 ? "one mesh, 65535 corners" : "20 meshes merged";
  return name + (state.range(1) != 0 ? ", cold" : "");
}

// Before a cold iteration: every free page goes back to the system.
void ColdStart(benchmark::State& state) {
  if (state.range(1) == 0) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

void BothCases(benchmark::internal::Benchmark* bench) {
  bench->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The whole run of one file as ZarvXConv does it, with the time of each step.
void BM_XConvFile(benchmark::State& state) {
  const BenchFile& file = FileFor(static_cast<int>(state.range(0)));
  state.SetLabel(CaseName(state));
  ConvertOptions options;  // the check boxes' defaults
  double read = 0, convert = 0, write = 0;
  size_t vertices = 0, triangles = 0;
  for (auto _ : state) {
    ColdStart(state);
    auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TXFileData> root;
    LoadXFile(file.Path, root);
    auto t1 = std::chrono::steady_clock::now();
    std::vector<TZ3dOutput> outputs;
    TConvertReport report;
    PrepareZ3dOutputs(root.get(), file.Path, options, outputs, report);
    auto t2 = std::chrono::steady_clock::now();
    for (const TZ3dOutput& output : outputs) SaveZ3dFile(*output.Mesh, output.Path, options);
    auto t3 = std::chrono::steady_clock::now();
    read += Seconds(t0, t1);
    convert += Seconds(t1, t2);
    write += Seconds(t2, t3);
    vertices = outputs.empty() ? 0 : outputs[0].Mesh->Vertices.size();
    triangles = outputs.empty() ? 0 : outputs[0].Mesh->Triangles.size();
  }
  const double runs = static_cast<double>(state.iterations());
  const double megabytes = file.Text.size() / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(file.Text.size()) * state.iterations());
  state.counters["X_MB"] = megabytes;
  state.counters["read_ms"] = 1000 * read / runs;
  state.counters["convert_ms"] = 1000 * convert / runs;
  state.counters["write_ms"] = 1000 * write / runs;
  state.counters["read_MB/s"] = megabytes * runs / read;
  state.counters["total_MB/s"] = megabytes * runs / (read + convert + write);
  state.counters["out_vertices"] = static_cast<double>(vertices);
  state.counters["out_triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_XConvFile)->Apply(BothCases);

// The reader alone, from memory.
void BM_ParseXText(benchmark::State& state) {
  const BenchFile& file = FileFor(static_cast<int>(state.range(0)));
  state.SetLabel(CaseName(state));
  for (auto _ : state) {
    ColdStart(state);
    TXFileData root;
    ParseXText(file.Text, root);
    benchmark::DoNotOptimize(root.AllObjects.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(file.Text.size()) * state.iterations());
}
BENCHMARK(BM_ParseXText)->Apply(BothCases);

#ifdef ZARV_BENCH_WITH_ASSIMP
// Assimp reading the same file: its plain import, and with the post-processing the
// engine's own .x loader asks for.
void AssimpRead(benchmark::State& state, unsigned flags) {
  const BenchFile& file = FileFor(static_cast<int>(state.range(0)));
  state.SetLabel(CaseName(state));
  for (auto _ : state) {
    ColdStart(state);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file.Path, flags);
    if (scene == nullptr) {
      state.SkipWithError(importer.GetErrorString());
      break;
    }
    benchmark::DoNotOptimize(scene->mNumMeshes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(file.Text.size()) * state.iterations());
}
void BM_AssimpReadFile(benchmark::State& state) {
  AssimpRead(state, 0);
}
void BM_AssimpReadFileEngineFlags(benchmark::State& state) {
  AssimpRead(state, aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded | aiProcess_Triangulate);
}
BENCHMARK(BM_AssimpReadFile)->Apply(BothCases);
BENCHMARK(BM_AssimpReadFileEngineFlags)->Apply(BothCases);
#endif

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
