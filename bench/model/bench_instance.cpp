// Update and Render of 100 placed copies of the demo bus shelter (meshes converted from the
// demo's .x files), each with the board swinging and the lamp and roof colour switching, on
// the offscreen OpenGL device (under an X display; without one, on a device that draws
// nothing, which the label says). One iteration is one frame of all 100 instances.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_to_z3d.h"
#include "engine/objects/model/compl_obj_inst.h"
#include "engine/render/camera.h"
#include "engine/render/d3d_init.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/gl/gl_offscreen.h"

namespace zarv::engine {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

// The translation further down places instance i at column i % 10 and row i / 10, so this count
// sets how many rows of ten the grid has, not how wide it is.
constexpr int InstanceCount = 100;
// Side of the square picture for both the offscreen window and the windowless device.
constexpr UINT PictureSize = 256;
// Content paths use backslashes and are relative, so they resolve only inside the copied folder
// that the constructor makes the working directory.
const char* const DemoBase = "Sceneryobjects\\Zarv_Demo\\";

// The conversion runs only if the load succeeded, and the result is false if either step fails.
bool ConvertDemoFile(const std::string& path, const ConvertOptions& options) {
  std::unique_ptr<TXFileData> root;
  return LoadXFile(path, root) && ConvertXToZ3d(root.get(), path, options, nullptr);
}

class DemoScene {
 public:
  // Each load or convert result is and-ed into ok_ with the call on the left, so every step still
  // runs after an earlier failure, and Ok() reports the combined result once construction is over.
  DemoScene() {
    previous_ = stdfs::current_path();
    // The process id keeps concurrent runs in separate folders, and remove_all clears what an
    // earlier process with the same id left behind.
    root_ = stdfs::temp_directory_path() / ("zarv_instance_bench_" + std::to_string(::getpid()));
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "Sceneryobjects");
    stdfs::copy(stdfs::path(ZARV_SOURCE_DIR) / "demo/Sceneryobjects/Zarv_Demo",
                root_ / "Sceneryobjects/Zarv_Demo", stdfs::copy_options::recursive);
    // From here on the relative content paths resolve inside the copy, and the destructor switches
    // back before deleting it.
    stdfs::current_path(root_);
    ConvertOptions options;
    for (const char* name : {"shelter.x", "signpost.x", "timetable.x"})
      ok_ = ConvertDemoFile(std::string(DemoBase) + "model\\" + name, options) && ok_;
    // shelter.x is converted a second time into the same folder, this time with SeparateFiles set.
    options.SeparateFiles = true;
    ok_ = ConvertDemoFile(std::string(DemoBase) + "model\\shelter.x", options) && ok_;
    // The number of names read here sets how many float slots every instance gets.
    ok_ = ReadTextLines(std::string(DemoBase) + "script\\shelter_varlist.txt", varNames_) && ok_;
    // The device is made before the managers, which are constructed from the context that holds
    // it.
    CreateDevice();
    context_.TextureManager = std::make_unique<TTextureMan>(context_);
    context_.BumpTextureManager = std::make_unique<TTextureMan>(context_);
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
    context_.TextureLoadAllowance = 255;
    ok_ = model_.LoadModel(context_, std::string(DemoBase) + "model\\shelter.cfg", DemoBase, varNames_,
                           stringVarNames_, false) &&
          ok_;
    // There is one float per instance and variable: instance i's variable v sits at i * count + v,
    // so with 5 names instance 3's variable 2 is element 17. values_ is sized once, before any
    // pointer into it is taken, and is never resized afterwards.
    values_.assign(static_cast<size_t>(InstanceCount) * varNames_.size(), 0.0f);
    // All slot lists are built before any instance stores an address into slots_, because a later
    // emplace_back could move them.
    for (int i = 0; i < InstanceCount; ++i) {
      TVarList& slots = slots_.emplace_back();
      for (size_t v = 0; v < varNames_.size(); ++v) slots.push_back(&values_[i * varNames_.size() + v]);
    }
    for (int i = 0; i < InstanceCount; ++i) {
      auto& instance = instances_.emplace_back(std::make_unique<TComplObjInst>());
      // Every instance shares the one loaded model and has its VarSlots set before Prepare is
      // called.
      instance->Create(context_, &model_);
      instance->VarSlots = &slots_[static_cast<size_t>(i)];
      instance->Prepare();
      instance->StringValues.resize(stringVarNames_.size());
      // x = (i % 10) * 6 - 27 and z = (i / 10) * 6 - 27, so the grid spans -27 to 27 in steps of
      // 6. For example, instance 23 stands at (-9, 0, -15).
      D3DXMatrixTranslation(&worlds_.emplace_back(), static_cast<float>(i % 10) * 6 - 27, 0,
                            static_cast<float>(i / 10) * 6 - 27);
    }
    camera_.Setup(nullptr, nullptr, {0, 0, 0}, 0, -40, 90, 45);
    context_.ViewRange = 2000;
  }
  // Teardown order: instances first, then textures unbound, then the managers, then the device,
  // then the window and the Direct3D object, and the working directory is restored before the copy
  // is removed.
  ~DemoScene() {
    instances_.clear();
    // The device lets go of the textures before their manager releases them.
    if (context_.D3DDevice) {
      for (DWORD stage = 0; stage < 8; ++stage) context_.D3DDevice->SetTexture(stage, nullptr);
    }
    context_.MaterialManager.reset();
    context_.TextureManager.reset();
    context_.BumpTextureManager.reset();
    if (context_.D3DDevice) context_.D3DDevice->Release();
    context_.D3DDevice = nullptr;
    window_.reset();
    if (direct3D_) direct3D_->Release();
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }

  // A device made without a window also counts, so a run with no display can still pass.
  bool Ok() const { return ok_ && context_.D3DDevice; }
  // CreateDevice drops the window whenever the GL path fails, so a window that is still present
  // means the offscreen GL device is in use.
  bool Offscreen() const { return window_ != nullptr; }

  void Frame(int frame, bool draw = true) {
    // The frame time is fixed at a sixtieth of a second, so the animation advances by the same
    // step each iteration whatever the measured time.
    context_.ModelFrameTimeMs = 1000.0f / 60;
    context_.ModelFrameNumber = frame;
    for (int i = 0; i < InstanceCount; ++i) {
      const size_t first = static_cast<size_t>(i) * varNames_.size();
      // The last variable counts (frame * 3 + i) % 90; for frame 40 and instance 5 that gives 35.
      // The others flip between 0 and 1 every 30 frames, offset per instance: (40 + 5) / 30 % 2 =
      // 1.
      for (size_t v = 0; v < varNames_.size(); ++v) {
        // Light and roof colour switch, the board swings.
        values_[first + v] = v + 1 == varNames_.size() ? static_cast<float>((frame * 3 + i) % 90)
                                                       : static_cast<float>(((frame + i) / 30) % 2);
      }
    }
    // This path only updates the instances: no scene, camera, visibility test or drawing.
    if (!draw) {
      for (size_t i = 0; i < instances_.size(); ++i) instances_[i]->Update(worlds_[i], 1);
      return;
    }
    context_.D3DDevice->BeginScene();
    context_.D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    context_.MaterialManager->ResetRenderStates();
    context_.MaterialManager->SetAmbientLight(D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1});
    // The frustum is built from the camera matrices updated just before, for the visibility checks
    // in the loop below.
    camera_.Update(context_, 1.0f, 0.1f, 1000.0f);
    context_.ViewFrustum = BuildViewFrustum(camera_.View, camera_.Projection);
    for (size_t i = 0; i < instances_.size(); ++i) {
      TComplObjInst& instance = *instances_[i];
      // For each instance the order is update, mesh transforms, visibility, then render.
      instance.Update(worlds_[i], 1);
      instance.SetMeshTransforms();
      instance.CheckVisibility();
      instance.Render(false);
    }
    context_.D3DDevice->EndScene();
    context_.D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  // With DISPLAY set, this tries an offscreen GL window and InitDirect3D on it. If either fails,
  // the window is dropped and the windowless device is used, the same device that is used when no
  // display is set.
  void CreateDevice() {
    if (std::getenv("DISPLAY")) {
      std::string error;
      window_ = OffscreenGlWindow::Create(PictureSize, PictureSize, &error);
      D3DPRESENT_PARAMETERS parameters;
      if (window_ &&
          InitDirect3D(window_.get(), PictureSize, PictureSize, direct3D_, context_.D3DDevice, parameters))
        return;
      window_.reset();
    }
    context_.D3DDevice = CreateDeviceWithoutWindow(PictureSize, PictureSize);
  }

  stdfs::path root_, previous_;
  // This starts true and is only ever and-ed with step results.
  bool ok_ = true;
  std::unique_ptr<OffscreenGlWindow> window_;
  IDirect3D9* direct3D_ = nullptr;
  TArrayOfString varNames_, stringVarNames_;
  // Declared before the model and the instances, which draw in it.
  TRenderContext context_;
  TContentContext content_;  // before the model, which refers to it
  TComplObj model_{content_};
  // Backing store that the pointers in slots_ point into.
  std::vector<float> values_;
  std::vector<TVarList> slots_;
  std::vector<std::unique_ptr<TComplObjInst>> instances_;
  // One world matrix per instance, at the same index as instances_.
  std::vector<Matrix4f> worlds_;
  TCamera camera_;
};

// The scene is built once per benchmark run, outside the timed loop. Its conversion and loading
// costs are not measured.
void BM_UpdateRender100Shelters(benchmark::State& state) {
  DemoScene scene;
  if (!scene.Ok()) {
    state.SkipWithError("the demo model did not load");
    return;
  }
  state.SetLabel(scene.Offscreen() ? "offscreen OpenGL device" : "device without window (no DISPLAY)");
  int frame = 0;
  // The frame number rises each iteration, so every frame writes new variable values.
  for (auto _ : state) scene.Frame(frame++);
  // frames/s is iterations per second, and instances/s is that rate times InstanceCount.
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["instances/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * InstanceCount,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateRender100Shelters)->Unit(benchmark::kMillisecond);

// Update alone: animation, changes, switches and lights without drawing.
void BM_Update100Shelters(benchmark::State& state) {
  DemoScene scene;
  if (!scene.Ok()) {
    state.SkipWithError("the demo model did not load");
    return;
  }
  int frame = 0;
  // Same scene and the same variable values per frame, but with draw off, so only Update is timed.
  for (auto _ : state) scene.Frame(frame++, false);
  state.counters["instances/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * InstanceCount,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Update100Shelters)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarv::engine

BENCHMARK_MAIN();
