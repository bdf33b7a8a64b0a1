// Texture registration and first loading over a content folder of 1,000 bitmaps, and the
// cost of turning a material into device state. Both run on a device that draws nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/change_objects.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/render_context.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

using namespace zarv::platform;

using namespace zarv::engine;

namespace stdfs = std::filesystem;

namespace {

constexpr int TextureCount = 1000;

// Appends v as four bytes, lowest byte first, so 0x12345678 becomes 78 56 34 12.
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 16 x 16 24-bit bitmap of one colour.
std::string SmallBmp(uint32_t rgb) {
  // Each row is 16 * 3 = 48 bytes, already a multiple of four, so rows need no padding; the pixel
  // data is 48 * 16 = 768 bytes.
  constexpr uint32_t side = 16, rowBytes = side * 3, imageBytes = rowBytes * side;
  std::string s = "BM";
  // The header written up to the pixels is 54 bytes, so the file size is 54 + 768 = 822.
  PutU32(s, 54 + imageBytes);
  PutU32(s, 0);
  PutU32(s, 54);
  PutU32(s, 40);
  PutU32(s, side);
  PutU32(s, side);
  s += std::string("\x01\x00\x18\x00", 4);
  PutU32(s, 0);
  PutU32(s, imageBytes);
  for (int i = 0; i < 4; ++i) PutU32(s, 0);
  // Every pixel writes the low byte of rgb first, then the middle and high bytes; the top byte of
  // rgb is dropped.
  for (uint32_t p = 0; p < side * side; ++p) {
    s += static_cast<char>(rgb & 0xFF);
    s += static_cast<char>((rgb >> 8) & 0xFF);
    s += static_cast<char>((rgb >> 16) & 0xFF);
  }
  return s;
}

// The content folder: texture\tNNNN.bmp, every tenth with a night variant and a
// configuration, and the working folder moved into it.
class ContentFolder {
 public:
  ContentFolder() {
    // Saved so the destructor can return to this working folder before deleting root_.
    previous_ = stdfs::current_path();
    root_ = stdfs::temp_directory_path() / ("zarv_render_bench_" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same process id left behind.
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
    // From here on, relative names such as those from Name resolve under root_.
    stdfs::current_path(root_);
    for (int i = 0; i < TextureCount; ++i) {
      const std::string name = Name(i);
      // The colour is the index times a fixed constant, cut to three bytes by SmallBmp; index 0
      // gives colour 0.
      WriteFileBytes(name, SmallBmp(static_cast<uint32_t>(i) * 2654435761u));
      // Indices 0, 10, ..., 990 each get a night variant and a configuration: 100 of the 1,000.
      if (i % 10 == 0) {
        CreateDirectories("texture\\night");
        WriteFileBytes("texture\\night\\" + ExtractFileName(name), SmallBmp(0x202020));
        WriteFileBytes(name + ".cfg", "[surface]\r\n4\r\n[moisture]\r\n");
      }
    }
    CreateDirectories("texture");
  }
  ~ContentFolder() {
    stdfs::current_path(previous_);
    stdfs::remove_all(root_);
  }
  static std::string Name(int i) {
    std::string number = std::to_string(i);
    // Pads the number to four digits, so 7 gives texture\t0007.bmp; the padding count goes
    // negative past 9999, so i must stay below 10000.
    return "texture\\t" + std::string(4 - number.size(), '0') + number + ".bmp";
  }

 private:
  stdfs::path previous_, root_;
};

// One device for every benchmark of the run, in a context of each benchmark's own.
IDirect3DDevice9* BenchDevice() {
  // Created on the first call only and returned unchanged to every later caller.
  static IDirect3DDevice9* device = CreateDeviceWithoutWindow(64, 64);
  return device;
}

void BM_RegisterTextures(benchmark::State& state) {
  ContentFolder folder;
  TRenderContext context;  // registration creates no texture: no device needed
  for (auto _ : state) {
    // A fresh manager each iteration, so every call registers the texture anew; its destruction on
    // the reset below is timed too.
    context.TextureManager = std::make_unique<TTextureMan>(context);
    for (int i = 0; i < TextureCount; ++i) {
      benchmark::DoNotOptimize(
          context.TextureManager->GetTexture(ContentFolder::Name(i), true, false, false, false));
    }
    context.TextureManager.reset();
  }
  // Counted per texture, so the reported rate is textures per second.
  state.SetItemsProcessed(state.iterations() * TextureCount);
}
BENCHMARK(BM_RegisterTextures)->Unit(benchmark::kMillisecond);

void BM_RegisterAndFirstDrawTextures(benchmark::State& state) {
  ContentFolder folder;
  TRenderContext context(BenchDevice());
  context.TextureLoadAllowance = 10;
  for (auto _ : state) {
    context.TextureManager = std::make_unique<TTextureMan>(context);
    for (int i = 0; i < TextureCount; ++i) {
      const int32_t index =
          context.TextureManager->GetTexture(ContentFolder::Name(i), true, false, false, false);
      IDirect3DTexture9* texture = nullptr;
      // Asks for the device texture right after registration, so the loading cost falls inside the
      // timed loop.
      context.TextureManager->GetD3DTexture(index, texture);
      benchmark::DoNotOptimize(texture);
    }
    context.TextureManager.reset();
  }
  state.SetItemsProcessed(state.iterations() * TextureCount);
}
BENCHMARK(BM_RegisterAndFirstDrawTextures)->Unit(benchmark::kMillisecond);

// A model's worth of materials: plain, alpha-tested, blended with mask and transparency
// stages, scrolling, and one with free textures and a texture change.
void BM_ApplyMaterial(benchmark::State& state) {
  ContentFolder folder;
  TRenderContext context(BenchDevice());
  context.TextureLoadAllowance = 10;
  // Everything up to the loop is setup; only the ApplyMaterial calls are timed.
  context.TextureManager = std::make_unique<TTextureMan>(context);
  context.MaterialManager = std::make_unique<TMaterialMan>(context);
  std::vector<int32_t> textures;
  for (int i = 0; i < 8; ++i)
    textures.push_back(context.TextureManager->GetTexture(ContentFolder::Name(i), true, false, true, false));

  // Five copies of the default material, each then changed in a few fields only.
  std::vector<TMaterialProp> materials(5, context.DefaultMaterial);
  materials[0].TextureIndex = textures[0];
  materials[1].TextureIndex = textures[1];
  materials[1].AlphaMode = 1;
  materials[2].TextureIndex = textures[2];
  materials[2].AlphaMode = 2;
  materials[2].NoZWrite = true;
  materials[2].EnvMapMaskOn = true;
  materials[2].EnvMapMaskTexture = textures[3];
  materials[2].TransMapOn = true;
  materials[2].TransMapTexture = textures[4];
  materials[2].TexAddressMode = 3;
  materials[3].TextureIndex = textures[5];
  materials[3].TexCoordTransYOn = true;
  // The variable numbers 0 and 1 match the positions of scroll and alpha in the list set as
  // DrawVariables.
  materials[3].TexCoordTransYVar = 0;
  materials[3].AlphaScaleOn = true;
  materials[3].AlphaScaleVar = 1;
  materials[4].TextureIndex = textures[6];
  materials[4].FreeTexIndices = {1, 0};

  float scroll = 0.25f, alpha = 0.5f;
  TVarList variables{&scroll, &alpha};
  std::vector<TFreeTex> freeTextures{{textures[7], 0}, {textures[6], 1}};
  std::vector<int32_t> freeValues{-1, textures[7]};
  TTexChangeMaster master(0);
  master.TextureName = ExtractFileName(ContentFolder::Name(0));
  std::vector<TChangeTex> changes{TChangeTex(&master, &variables)};
  changes[0].CurrentTexture = textures[7];
  // The context holds pointers to these locals; they are cleared below before the locals go out of
  // scope.
  context.DrawVariables = &variables;
  context.DrawFreeTextures = &freeTextures;
  context.DrawFreeTextureValues = &freeValues;

  for (auto _ : state) {
    for (const TMaterialProp& material : materials)
      context.MaterialManager->ApplyMaterial(material, &changes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(materials.size()));

  context.DrawVariables = nullptr;
  context.DrawFreeTextures = nullptr;
  context.DrawFreeTextureValues = nullptr;
  // The device outlives this benchmark, so all eight stages are unbound before the managers that
  // own the textures are destroyed.
  for (DWORD stage = 0; stage < 8; ++stage) context.D3DDevice->SetTexture(stage, nullptr);
  // Released in reverse order of creation: materials before textures.
  context.MaterialManager.reset();
  context.TextureManager.reset();
}
BENCHMARK(BM_ApplyMaterial);

}  // namespace

BENCHMARK_MAIN();
