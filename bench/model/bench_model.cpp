// Loading a model configuration of 200 meshes (z3d files of 12 triangles and 3 materials
// each) with material edits, light maps, material changes with items and a texture-change
// file of 20 masters, from a content folder whose files are in the page cache. On a
// device that draws nothing; textures are registered, not decoded.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/meshformats/z3d_file.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/render/d3d_init.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

// ModelText starts its second LOD section at MeshCount / 2, and the load benchmark expects exactly
// this many meshes.
constexpr int MeshCount = 200;
const char* const Base = "Sceneryobjects\\Bench\\";

// Builds a strip of 5 rows by 2 columns, giving 10 vertices, and 4 rows of 3 triangles, giving 12.
// Every row uses all three materials through (y + half) % 3. An empty string comes back if
// WriteZ3dBytes fails.
std::string MeshBytes(int number) {
  TX2Z3D_Mesh mesh;
  const int rows = 4;
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= 1; ++x) {
      TX2Z3D_Vertex vertex;
      // Shifting x by the mesh number keeps the 200 meshes apart.
      vertex.Position = Vector3f{static_cast<float>(x + number), static_cast<float>(y), 0};
      vertex.Normal = Vector3f{0, 0, 1};
      mesh.Vertices.push_back(vertex);
    }
  }
  for (int y = 0; y < rows; ++y) {
    for (int half = 0; half < 3; ++half) {
      TX2Z3D_Triangle triangle;
      triangle.Indices[0] = y * 2;
      triangle.Indices[1] = y * 2 + 1;
      // Halves 0 and 2 give (2y, 2y+1, 2y+2), and half 1 gives (2y, 2y+1, 2y+3). For y = 1 that is
      // 2,3,4 with material 1, then 2,3,5 with material 2, then 2,3,4 with material 0.
      triangle.Indices[2] = y * 2 + 2 + (half % 2);
      triangle.MaterialIndex = (y + half) % 3;
      mesh.Triangles.push_back(triangle);
    }
  }
  mesh.Materials.resize(3);
  // number % 10 yields ten distinct wall textures shared across the meshes.
  mesh.Materials[0].TextureFileName = "wall" + std::to_string(number % 10) + ".bmp";
  mesh.Materials[1].TextureFileName = "roof.bmp";
  mesh.Materials[2].TextureFileName = "glass.bmp";
  TResult<std::string> bytes = WriteZ3dBytes(mesh, false);
  return bytes ? std::move(bytes.Value()) : std::string();
}

// Builds the cfg with CRLF line ends. It names the texture-change file, then LOD 10, then 200 mesh
// sections, each with material edits, a light map and fourteen allcolor values.
std::string ModelText() {
  std::string text = "[texchanges]\r\nchanges.txt\r\n[LOD]\r\n10\r\n";
  for (int i = 0; i < MeshCount; ++i) {
    // Meshes 100 to 199 fall under the second LOD section.
    if (i == MeshCount / 2) text += "[LOD]\r\n0\r\n";
    text += "[mesh]\r\nm" + std::to_string(i) + ".z3d\r\n";
    text += "[matl]\r\nwall" + std::to_string(i % 10) + ".bmp\r\n0\r\n[matl_alpha]\r\n1\r\n";
    text += "[matl_lightmap]\r\nlight.bmp\r\nLight\r\n[matl_allcolor]\r\n";
    for (int k = 0; k < 14; ++k) text += "0.5\r\n";
    // Meshes 0, 10, ..., 190 (20 in all) also get a material change with two items and an
    // environment map.
    if (i % 10 == 0) {
      text +=
          "[matl_change]\r\nroof.bmp\r\n0\r\nColour\r\n[matl_item]\r\n[matl_alpha]\r\n2\r\n[matl_item]\r\n";
      text += "[matl_envmap]\r\nenv.bmp\r\n0.5\r\n";
    }
    // Every twentieth mesh (10 in all) also gets an animation.
    if (i % 20 == 0) text += "[newanim]\r\norigin_trans\r\n1\r\n2\r\n3\r\nanim_rot\r\nDoor\r\n90\r\n";
  }
  return text;
}

std::string ChangesText() {
  std::string text;
  // There are 20 masters on wall0 to wall9, so each wall texture has two masters, each with 4
  // entries: 80 paths in all.
  for (int m = 0; m < 20; ++m) {
    text += "[newtexchangemaster]\r\nwall" + std::to_string(m % 10) + ".bmp\r\nColour\r\n[entries]\r\n4\r\n";
    for (int e = 0; e < 4; ++e) text += "tex\\w" + std::to_string(m) + "_" + std::to_string(e) + ".bmp\r\n";
  }
  return text;
}

class BenchFolder {
 public:
  // Makes a per-process temporary folder, switches into it, writes the 200 meshes, the cfg and the
  // change file, then creates a 16 by 16 device that draws nothing.
  BenchFolder() {
    previous_ = stdfs::current_path();
    root_ = stdfs::temp_directory_path() / ("zarv_model_bench_" + std::to_string(::getpid()));
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
    stdfs::current_path(root_);
    const std::string base(Base);
    CreateDirectories(base + "model");
    CreateDirectories(base + "texture");
    for (int i = 0; i < MeshCount; ++i)
      WriteFileBytes(base + "model\\m" + std::to_string(i) + ".z3d", MeshBytes(i));
    WriteFileBytes(base + "model.cfg", ModelText());
    WriteFileBytes(base + "changes.txt", ChangesText());
    Context.D3DDevice = CreateDeviceWithoutWindow(16, 16);
  }
  // The managers go before the device is released, and the working directory is restored before
  // the folder is removed.
  ~BenchFolder() {
    Context.TextureManager.reset();
    Context.BumpTextureManager.reset();
    if (Context.D3DDevice) Context.D3DDevice->Release();
    Context.D3DDevice = nullptr;
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }

  // Shared by both benchmarks, each of which installs its own texture managers.
  TRenderContext Context;

 private:
  stdfs::path root_;
  stdfs::path previous_;
};

// One folder (and device) for every benchmark of the run.
TRenderContext& EnsureBenchFolder() {
  // Built on the first call and destroyed at program exit, so the file writing happens once and
  // outside every timed loop.
  static BenchFolder folder;
  return folder.Context;
}

void BM_LoadModel200Meshes(benchmark::State& state) {
  TRenderContext& context = EnsureBenchFolder();
  const TArrayOfString vars{"Colour", "Light", "Door"};
  const TArrayOfString stringVars;
  for (auto _ : state) {
    // Fresh managers each iteration keep textures from earlier loads from carrying over, and
    // destroying the previous ones is part of the timed work.
    context.TextureManager = std::make_unique<TTextureMan>(context);
    context.BumpTextureManager = std::make_unique<TTextureMan>(context);
    TContentContext content;
    TComplObj model(content);
    const bool loaded =
        model.LoadModel(context, std::string(Base) + "model.cfg", Base, vars, stringVars, false).Ok();
    // A failed load or any mesh count other than MeshCount marks the run as failed.
    if (!loaded || model.Meshes.size() != MeshCount) state.SkipWithError("the model did not load");
    benchmark::DoNotOptimize(model.Radius);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["models/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadModel200Meshes)->Unit(benchmark::kMillisecond);

// The same model text from memory with no mesh files: the keyword loop alone.
void BM_ModelKeywordLoop(benchmark::State& state) {
  TRenderContext& context = EnsureBenchFolder();
  const TArrayOfString vars{"Colour", "Light", "Door"};
  const TArrayOfString stringVars;
  std::string text;
  // The text is read once from the cfg written by the folder, outside the timed loop.
  ReadFileBytes(std::string(Base) + "model.cfg", text);
  // Unlike the full load benchmark, the managers are made once here, not per iteration.
  context.TextureManager = std::make_unique<TTextureMan>(context);
  context.BumpTextureManager = std::make_unique<TTextureMan>(context);
  class NoMeshes : public TModelFileSource {
   public:
    // Every mesh request fails without touching a file, so only the keyword handling is measured.
    bool LoadMesh(TRenderContext&, TAnimSubMesh&, std::string_view, std::string_view) const override {
      return false;
    }
  } noMeshes;
  for (auto _ : state) {
    TContentContext content;
    TComplObj model(content);
    model.LoadModelFromText(context, text, "model.cfg", Base, vars, stringVars, false, noMeshes);
    benchmark::DoNotOptimize(model.Radius);
  }
  state.counters["models/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelKeywordLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarv::engine

BENCHMARK_MAIN();
