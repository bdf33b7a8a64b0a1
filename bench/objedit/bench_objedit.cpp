// One frame of the junction editor's view, on the offscreen device, for the demo junction
// and for an object of about 100,000 triangles; beside each, the floor this driver allows:
// the same triangles (gathered from the very meshes the frame drew, already in world
// space) drawn by plain OpenGL from buffer objects with one texture, in the same run.
// After the run the ratios are printed (goal: an editor frame within 1.5 x of the floor).
// Each frame is finished (glFinish) before the next starts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "tools/objedit/core/editor_render.h"

// Defined before the GL headers so that glext.h declares the buffer and framebuffer functions
// called directly below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace stdfs = std::filesystem;

namespace {

// Window, frame request, plain-GL framebuffer and blit all share this size.
constexpr int Width = 800;
constexpr int Height = 600;

// Waits until the presented frame is drawn (reading it back would cost more than drawing
// the demo's frame and hide the difference).
void FinishFrame(OffscreenGlWindow& window) {
  // The window's context is made current first, so that glFinish waits on that context's work.
  window.MakeGlCurrent();
  glFinish();
}

// Seconds per frame of each run (one per repetition) of each benchmark, for the ratios at
// the end.
std::map<std::string, std::vector<double>>& SecondsPerFrame() {
  // A function-local static that collects from every benchmark and is read by PrintFrameRatios
  // after the run.
  static std::map<std::string, std::vector<double>> seconds;
  return seconds;
}

// Takes a copy and sorts it. An even count averages the two middle values, so {3, 1, 4, 2} gives
// (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The triangles of a frame in world space, as plain OpenGL draws them.
struct TWorldTriangles {
  // The device's vertex layout is kept, so the GL pointers use sizeof(TMeshVertex) as stride and
  // TexCoord's offset.
  std::vector<TMeshVertex> Vertices;
  // Indices are 32-bit because offsets across all gathered meshes outgrow the 16-bit mesh indices.
  // For example, base 70,000 plus index 5 is 70,005.
  std::vector<uint32_t> Indices;
};

// Appends one mesh's vertices, with positions moved into world space, and its indices shifted past
// the vertices already gathered. A null mesh or a failed lock adds nothing, and a failed index
// lock first unlocks the vertex buffer.
void AddMesh(ID3DXMesh* mesh, const Matrix4f& world, TWorldTriangles& out) {
  if (!mesh) return;
  void* vertexData = nullptr;
  void* indexData = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &vertexData))) return;
  if (FAILED(mesh->LockIndexBuffer(0, &indexData))) {
    mesh->UnlockVertexBuffer();
    return;
  }
  const auto* vertices = static_cast<const TMeshVertex*>(vertexData);
  const auto* indices = static_cast<const uint16_t*>(indexData);
  // If 40 vertices were gathered before, this mesh's index 0 becomes 40.
  const uint32_t base = static_cast<uint32_t>(out.Vertices.size());
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    TMeshVertex vertex = vertices[i];
    vertex.Position = TransformPoint(vertex.Position, world);
    out.Vertices.push_back(vertex);
  }
  // The mesh's index buffer is read as three 16-bit indices per face.
  for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i) out.Indices.push_back(base + indices[i]);
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
}

// Everything RenderEditorFrame draws for the document: the model, the templates, the
// strips and the markers.
TWorldTriangles GatherFrameTriangles(const TEditorDocument& document, const TEditorRenderCache& cache,
                                     const TEditorAssets& assets) {
  // Model meshes are paired by index with the instance's mesh instances, stopping at the shorter
  // list. Template segments and path strips use their own matrices. The marker mesh, when loaded,
  // is added at each marker's position and heading and once more at the origin.
  TWorldTriangles triangles;
  const auto& meshes = document.Object->Model->Meshes;
  for (size_t i = 0; i < meshes.size() && i < document.Instance->ModelInst.MeshInsts.size(); ++i) {
    AddMesh(meshes[i]->Mesh.Get(), document.Instance->ModelInst.MeshInsts[i].World, triangles);
  }
  for (const auto& segment : document.TemplateSegments)
    AddMesh(segment->Mesh.Get(), segment->Placement, triangles);
  for (const auto& strip : cache.PathStrips.Meshes()) AddMesh(strip->Mesh.Get(), strip->World, triangles);
  if (assets.MarkerMesh) {
    for (const TPathMarker& marker : document.PathDisplays.Markers)
      AddMesh(assets.MarkerMesh->Mesh.Get(), PlacementMatrix(marker.Position, marker.Heading), triangles);
    AddMesh(assets.MarkerMesh->Mesh.Get(), IdentityMatrix, triangles);
  }
  return triangles;
}

// A main folder in the temporary directory: the demo's helper files and streets, the demo
// junction, and an object whose model is a grid of 99,458 triangles.
class BenchFolder {
 public:
  // Copies the whole demo folder into a per-process temporary folder, after clearing leftovers,
  // and adds the grid object. Unlike the model bench, it does not change the working directory;
  // TEditorScene::Open does that.
  BenchFolder() {
    root_ = stdfs::temp_directory_path() / ("zarv_objedit_bench_" + std::to_string(::getpid()));
    stdfs::remove_all(root_);
    stdfs::copy(stdfs::path(ZARV_SOURCE_DIR) / "demo", root_, stdfs::copy_options::recursive);
    WriteGridObject();
  }
  ~BenchFolder() { stdfs::remove_all(root_); }
  std::string MainFolder() const { return ToContentPath(root_.string()); }
  // relative is joined onto the folder root with forward slashes.
  std::string Object(const std::string& relative) const { return ToContentPath((root_ / relative).string()); }
  // This is only used to label a junction run whose model was not converted.
  bool DemoModelConverted() const {
    return stdfs::exists(root_ / "Sceneryobjects/Zarv_Demo/model/junction.z3d");
  }

 private:
  // Writes a .sco naming grid.cfg, which names grid.x, a text .x file. Side 224 gives 50,176
  // vertices and 2 * 223 * 223 = 99,458 triangles.
  void WriteGridObject() {
    const stdfs::path folder = root_ / "Sceneryobjects/Zarv_Bench";
    stdfs::create_directories(folder / "model");
    std::ofstream(folder / "grid.sco") << "[model]\r\nmodel\\grid.cfg\r\n";
    std::ofstream(folder / "model/grid.cfg") << "[mesh]\r\ngrid.x\r\n";
    constexpr int Side = 224;
    constexpr float Size = 40.0f;
    std::ofstream x(folder / "model/grid.x");
    // Every float with decimals: the .x reader takes no bare integers for them.
    x << std::fixed << std::setprecision(4);
    x << "xof 0302txt 0032\nMesh Grid {\n " << Side * Side << ";\n";
    for (int row = 0; row < Side; ++row) {
      for (int column = 0; column < Side; ++column) {
        // Column 0 maps to -20 and column 223 to 20, with row likewise for z. py stays within -0.8
        // to -0.2.
        const float px = -Size / 2 + Size * column / (Side - 1);
        const float pz = -Size / 2 + Size * row / (Side - 1);
        const float py = 0.3f * std::sin(px * 0.7f) * std::cos(pz * 0.5f) - 0.5f;
        // The condition is false only for the final vertex, so it gets a semicolon and the rest
        // get commas.
        x << " " << px << ";" << py << ";" << pz << ";" << (row * Side + column + 1 < Side * Side ? "," : ";")
          << "\n";
      }
    }
    const int faces = 2 * (Side - 1) * (Side - 1);
    x << " " << faces << ";\n";
    int written = 0;
    for (int row = 0; row + 1 < Side; ++row) {
      for (int column = 0; column + 1 < Side; ++column) {
        const int a = row * Side + column;
        // Each cell of corners a, a + 1, a + Side and a + Side + 1 yields two triangles. For the
        // first cell these are (0, 224, 225) and (0, 225, 1).
        for (const auto& [p, q, r] :
             {std::tuple{a, a + Side, a + Side + 1}, std::tuple{a, a + Side + 1, a + 1}}) {
          // Counting written faces lets the last one end with a semicolon instead of a comma.
          ++written;
          x << " 3;" << p << "," << q << "," << r << ";" << (written < faces ? "," : ";") << "\n";
        }
      }
    }
    x << " MeshMaterialList {\n  1;\n  1;\n  0;;\n  Material {\n   0.5;0.6;0.4;1.0;;\n   0.0;\n   "
         "0.0;0.0;0.0;;\n"
         "   0.0;0.0;0.0;;\n  }\n }\n}\n";
  }

  stdfs::path root_;
};

// The offscreen window with the editor's device on it, in the bench folder.
class BenchDevice {
 public:
  // Window, then device, then editor preparation. Each failure skips the benchmark with a reason
  // and returns false, so the caller stops.
  bool Create(benchmark::State& state) {
    std::string error;
    window_ = OffscreenGlWindow::Create(Width, Height, &error);
    if (!window_) {
      state.SkipWithError(error.c_str());
      return false;
    }
    D3DPRESENT_PARAMETERS parameters;
    if (!InitDirect3D(window_.get(), Width, Height, direct3D_, Context.D3DDevice, parameters)) {
      state.SkipWithError("no device on the offscreen window");
      return false;
    }
    PrepareEditorDevice(Context);
    return true;
  }
  ~BenchDevice() { ReleaseEditorDevice(Context, direct3D_); }
  OffscreenGlWindow& Window() { return *window_; }

  TRenderContext Context;

 private:
  std::unique_ptr<OffscreenGlWindow> window_;
  IDirect3D9* direct3D_ = nullptr;
};

// What a benchmark of one object needs: the device, the helper files, the document with
// the object and the camera looking at it as the editor starts, one frame drawn already.
struct TEditorScene {
  // Declared first so it is destroyed last, after everything that draws on it.
  BenchDevice Device;
  std::unique_ptr<TEditorAssets> Assets;
  std::unique_ptr<TEditorDocument> Document;
  TEditorRenderCache Cache;
  TEditorOverlay Overlay;
  TEditorView View;
  TFrameRequest Request{Width, Height, PathEditTab, true};

  // Switches into the main folder, loads assets and the document, and sets the camera before
  // drawing one frame. GatherFrameTriangles and PlainGlFrame later read the cache and
  // View.LastFrame after this frame.
  bool Open(benchmark::State& state, const BenchFolder& folder, const std::string& object) {
    if (!Device.Create(state)) return false;
    SetCurrentDir(folder.MainFolder());
    Assets = LoadEditorAssets(Device.Context, folder.MainFolder());
    Document = std::make_unique<TEditorDocument>(folder.MainFolder());
    Document->Load(folder.Object(object), Assets->TemplateList);
    View.Camera.Camera().Pitch = -45.0f;
    View.Camera.Camera().Distance = 70.0f;
    if (!RenderEditorFrame(Cache, *Document, Overlay, View, *Assets, Request)) {
      state.SkipWithError("the first frame could not be drawn");
      return false;
    }
    return true;
  }
  // Clears the cache, then the document, then the assets, while the device member still exists.
  ~TEditorScene() {
    Cache = {};
    Document.reset();
    Assets.reset();
  }
};

// Total seconds divided by iterations: 2.0 s over 400 iterations records 0.005. A run with no
// iterations records nothing, and each repetition adds one entry.
void RecordSecondsPerFrame(benchmark::State& state, const std::string& name, double seconds) {
  if (state.iterations() > 0)
    SecondsPerFrame()[name].push_back(seconds / static_cast<double>(state.iterations()));
}

// Every run gets a fresh folder and scene. The triangles are gathered only for the count, and the
// loop is timed with steady_clock for the ratios, apart from the benchmark's own timer.
void EditorFrame(benchmark::State& state, const std::string& name, const std::string& object) {
  BenchFolder folder;
  TEditorScene scene;
  if (!scene.Open(state, folder, object)) return;
  const TWorldTriangles triangles = GatherFrameTriangles(*scene.Document, scene.Cache, *scene.Assets);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    RenderEditorFrame(scene.Cache, *scene.Document, scene.Overlay, scene.View, *scene.Assets, scene.Request);
    FinishFrame(scene.Device.Window());
  }
  RecordSecondsPerFrame(state, name,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  state.counters["triangles"] = static_cast<double>(triangles.Indices.size() / 3);
  // A value of 1 per iteration reported as a rate reads as frames per second.
  state.counters["frames_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  if (object.find("junction") != std::string::npos && !folder.DemoModelConverted())
    state.SetLabel("the junction's model is not converted (make demo): drawn without it");
}

// The floor: the frame's triangles from buffer objects, one draw, one texture, depth test,
// Direct3D's culling, into a framebuffer blitted to the window as the device presents.
void PlainGlFrame(benchmark::State& state, const std::string& name, const std::string& object) {
  // This opens the same scene as EditorFrame, so both draw the same triangles with the same
  // camera.
  BenchFolder folder;
  TEditorScene scene;
  if (!scene.Open(state, folder, object)) return;
  const TWorldTriangles triangles = GatherFrameTriangles(*scene.Document, scene.Cache, *scene.Assets);
  OffscreenGlWindow& window = scene.Device.Window();
  if (!window.MakeGlCurrent()) {
    state.SkipWithError("no current context");
    return;
  }
  // Colour and depth-stencil renderbuffers are sized to match the window for the blit.
  GLuint framebuffer = 0, colour = 0, depth = 0, texture = 0, buffers[2] = {0, 0};
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  std::vector<uint32_t> pixels(64 * 64);
  // This is a 64 by 64 checkerboard chosen by the parity of row plus column. For example, pixel 65
  // (row 1, column 1) is white.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 64 + i % 64) % 2 ? 0xFF3050C0u : 0xFFFFFFFFu;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  // The fixed-function pipeline is used: no program, no lighting, texturing on.
  glUseProgram(0);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  // Clockwise front faces match Direct3D's, so back-face culling removes the same triangles.
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The camera of the editor's frame; Direct3D's depth 0..1 taken to OpenGL's -1..1.
  Matrix4f viewProjection;
  D3DXMatrixMultiply(&viewProjection, &scene.View.LastFrame.View, &scene.View.LastFrame.Projection);
  Matrix4f depthRemap = IdentityMatrix;
  // With row vectors, z' = 2z - w. So z = 0 maps to -w, giving -1, and z = w maps to w, giving 1.
  depthRemap.m33 = 2;
  depthRemap.m43 = -1;
  Matrix4f projection;
  D3DXMatrixMultiply(&projection, &viewProjection, &depthRemap);
  glMatrixMode(GL_PROJECTION);
  // The row-vector matrix's memory already has OpenGL's column-major layout, so it loads without a
  // transpose. The modelview stays identity because the vertices are already in world space.
  glLoadMatrixf(&projection.m11);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Both buffers are uploaded once, before the timed loop.
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.Vertices.size() * sizeof(TMeshVertex)),
               triangles.Vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.Indices.size() * sizeof(uint32_t)),
               triangles.Indices.data(), GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Positions come from the first three floats of each vertex, and texture coordinates from
  // TexCoord's offset.
  glVertexPointer(3, GL_FLOAT, sizeof(TMeshVertex), nullptr);
  glTexCoordPointer(2, GL_FLOAT, sizeof(TMeshVertex),
                    reinterpret_cast<const void*>(offsetof(TMeshVertex, TexCoord)));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, Width, Height);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.Indices.size()), GL_UNSIGNED_INT, nullptr);
    // The blit into the window's present framebuffer stands in for the device's present.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window.PresentFramebuffer());
    glBlitFramebuffer(0, 0, Width, Height, 0, 0, Width, Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    FinishFrame(window);
  }
  RecordSecondsPerFrame(state, name,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // Clean-up comes after the timing has been recorded.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDeleteBuffers(2, buffers);
  glDeleteTextures(1, &texture);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &framebuffer);
  state.counters["triangles"] = static_cast<double>(triangles.Indices.size() / 3);
  state.counters["frames_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// These are relative to the folder root and passed through BenchFolder::Object.
const std::string DemoJunction = "Sceneryobjects/Zarv_Demo/junction.sco";
const std::string GridObject = "Sceneryobjects/Zarv_Bench/grid.sco";

// The name strings pair each editor run with its plain run in PrintRatio.
void BM_EditorFrameDemoJunction(benchmark::State& state) {
  EditorFrame(state, "editor demo", DemoJunction);
}
void BM_PlainGlDemoJunction(benchmark::State& state) {
  PlainGlFrame(state, "plain demo", DemoJunction);
}
void BM_EditorFrame100kTriangles(benchmark::State& state) {
  EditorFrame(state, "editor 100k", GridObject);
}
void BM_PlainGl100kTriangles(benchmark::State& state) {
  PlainGlFrame(state, "plain 100k", GridObject);
}
// Real time is used because each iteration waits in glFinish for the GPU.
BENCHMARK(BM_EditorFrameDemoJunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGlDemoJunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorFrame100kTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGl100kTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Divides the median editor seconds by the median plain seconds, and prints frames per second as 1
// / seconds. For example, 0.012 s against 0.010 s prints 1.20, with 83.3 against 100.0 fps. A pair
// with a missing side, such as a skipped benchmark, prints "not measured".
void PrintRatio(const char* what, const std::string& measured, const std::string& reference) {
  const auto& seconds = SecondsPerFrame();
  const auto m = seconds.find(measured);
  const auto r = seconds.find(reference);
  if (m == seconds.end() || r == seconds.end()) {
    std::printf("  %s: not measured\n", what);
    return;
  }
  const double editor = Median(m->second);
  const double plain = Median(r->second);
  std::printf("  %s: %.2f (medians: %.1f fps against %.1f fps; goal <= 1.50)\n", what, editor / plain,
              1 / editor, 1 / plain);
}

}  // namespace

void PrintFrameRatios() {
  std::printf("== editor frame / plain OpenGL of the same triangles from buffers (%dx%d)\n", Width, Height);
  PrintRatio("demo junction", "editor demo", "plain demo");
  PrintRatio("100,000 triangles", "editor 100k", "plain 100k");
}

}  // namespace zarv::tools::objedit

// A custom main lets the ratios print after all benchmarks and before Shutdown.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  zarv::tools::objedit::PrintFrameRatios();
  benchmark::Shutdown();
  return 0;
}
