/*
 * Turns a repaint configuration and a painted bitmap into one baked texture saved beside the
 * bitmap. ReadRepaintConfig resolves the five layout names against the configuration's folder.
 * BakeRepaintFiles then takes its size from the bitmap, loads all six images as 32-bit ARGB
 * through LoadAtSize, locks their top levels with LockedTop, hands the planes to BakeRepaint and
 * saves the output once every lock is released. Each failure returns a report from BakeFailure
 * whose reason is the text the user reads and whose file is the one at fault.
 */
#include "tools/lakivo/repaint_bake.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "tools/common/namespaces.h"
#include "tools/lakivo/repaint_kernel.h"

namespace zarv::tools::lakivo {

using namespace zarv::platform;
using engine::TReport;
using engine::TResult;

namespace {

// Every bake failure is an error-level message report; the line is always 0 because the reasons
// name files, not places inside them.
TReport BakeFailure(std::string_view file, std::string reason) {
  return TReport{engine::ReportTopic::Message, engine::ReportSeverity::Error, std::string(file), 0,
                 std::move(reason)};
}

// Only the top level of any texture is read or written, so no smaller levels are made.
constexpr UINT kTopLevelOnly = 1;

// Locks the top level for the life of the object.
class LockedTop {
 public:
  // A null texture, as left by a failed load, or a failed LockRect leaves the object unlocked, so
  // callers must check Locked() before using Bits() or Pitch().
  explicit LockedTop(IDirect3DTexture9* texture) : texture_(texture) {
    if (texture_ && SUCCEEDED(texture_->LockRect(0, &rect_, nullptr, 0))) locked_ = true;
  }
  // Copying is forbidden so that each successful lock is undone by exactly one UnlockRect.
  LockedTop(const LockedTop&) = delete;
  LockedTop& operator=(const LockedTop&) = delete;
  ~LockedTop() {
    if (locked_) texture_->UnlockRect(0);
  }
  bool Locked() const { return locked_; }
  // An unlocked texture yields an empty plane with null Bits; in the alpha slot the kernel reads
  // that as no alpha image and writes alpha 255.
  TPixelPlane Plane() const {
    return locked_ ? TPixelPlane{static_cast<const uint8_t*>(rect_.pBits), rect_.Pitch} : TPixelPlane{};
  }
  uint8_t* Bits() const { return static_cast<uint8_t*>(rect_.pBits); }
  int Pitch() const { return rect_.Pitch; }

 private:
  IDirect3DTexture9* texture_;
  D3DLOCKED_RECT rect_{};
  bool locked_ = false;
};

// Every input is read as 32-bit ARGB at the bitmap's size; a compressed or 16-bit file
// is converted on loading, so the bake always sees the pixel layout it expects.
bool LoadAtSize(IDirect3DDevice9* device, const std::string& file, UINT width, UINT height,
                ComPtr<IDirect3DTexture9>& texture) {
  // ReleaseAndGetAddressOf drops any texture already held before the new one is stored; the
  // explicit width and height stretch a layout image of another size to the bitmap's size.
  return SUCCEEDED(D3DXCreateTextureFromFileExA(device, file.c_str(), width, height, kTopLevelOnly, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                0, nullptr, nullptr, texture.ReleaseAndGetAddressOf()));
}

std::string CouldNotLoad(const std::string& file) {
  return "Could not load the image \"" + file + "\".";
}

std::string CouldNotWrite(const std::string& file) {
  // The error code is read right after the failed save, so no other write may come between the
  // save and this call; a refusal because the target is a registered input gets its own sentence
  // instead of the generic error text.
  const int error = LastWriteError();
  if (error == WriteTargetIsInput) {
    return "\"" + file + "\" is one of the files of this repaint: nothing was written.";
  }
  return "Could not write \"" + file + "\": " + WriteErrorText(error) + ".";
}

}  // namespace

TResult<TRepaintFiles> ReadRepaintConfig(std::string_view configPath) {
  std::vector<std::string> lines;
  // An unreadable configuration fails here, before any image is touched.
  if (!ReadTextLines(configPath, lines)) {
    return BakeFailure(configPath, "Cannot open file \"" + std::string(configPath) + "\".");
  }
  // Padding to five lines lets a short file be indexed without reading past the vector; lines
  // after the fifth are ignored.
  lines.resize(std::max<size_t>(lines.size(), 5));
  // Names in the configuration are taken relative to its own folder, in the order base, alpha,
  // mask, offset, scale.
  const std::string folder = ExtractFilePath(configPath);
  return TRepaintFiles{folder + lines[0], folder + lines[1], folder + lines[2], folder + lines[3],
                       folder + lines[4]};
}

std::string RepaintOutputName(std::string_view bitmapPath) {
  return ChangeFileExt(bitmapPath, ".dds");
}

TResult<std::string> BakeRepaintFiles(IDirect3DDevice9* device, std::string_view configPath,
                                      std::string_view bitmapPath) {
  // The output name is fixed first so that every later failure can name it.
  const std::string outputPath = RepaintOutputName(bitmapPath);
  const TResult<TRepaintFiles> config = ReadRepaintConfig(configPath);
  if (!config) return config.Report();
  const TRepaintFiles& files = config.Value();
  // The configuration is read before the device is checked, so a missing configuration is reported
  // even without graphics.
  if (!device) return BakeFailure("", "No graphics device could be created.");
  const std::string bitmap(bitmapPath);
  // The result never replaces the painting, the configuration or a layout image, whatever
  // the spelling of its name.
  TRunInputs runInputs;
  // The configuration and all six image paths, the optional alpha included, are registered before
  // the first load.
  runInputs.Add(configPath);
  for (std::string_view input :
       {bitmapPath, std::string_view(files.Base), std::string_view(files.Alpha), std::string_view(files.Mask),
        std::string_view(files.Offset), std::string_view(files.Scale)}) {
    runInputs.Add(input);
  }
  D3DXIMAGE_INFO info{};
  // The bitmap's image info alone fixes the size of the bake; a zero width or height counts as a
  // failure to load the bitmap.
  if (FAILED(D3DXGetImageInfoFromFileA(bitmap.c_str(), &info)) || info.Width == 0 || info.Height == 0) {
    return BakeFailure(bitmap, CouldNotLoad(bitmap));
  }
  const UINT w = info.Width, h = info.Height;

  // Load order as the layout lists them: bitmap, base, alpha, mask, offset, scale.
  const std::array<const std::string*, 6> names = {&bitmap,     &files.Base,   &files.Alpha,
                                                   &files.Mask, &files.Offset, &files.Scale};
  std::array<ComPtr<IDirect3DTexture9>, 6> inputs;
  std::array<bool, 6> loaded{};
  // Every image is attempted even after a failure; which failure gets reported is decided later,
  // in list order.
  for (size_t i = 0; i < names.size(); ++i) loaded[i] = LoadAtSize(device, *names[i], w, h, inputs[i]);

  ComPtr<IDirect3DTexture9> output;
  // The output has the same size and pixel format as the loaded inputs, so the kernel's per-pixel
  // indexing lines up across all seven planes.
  if (FAILED(D3DXCreateTexture(device, w, h, kTopLevelOnly, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                               output.ReleaseAndGetAddressOf()))) {
    return BakeFailure(outputPath, "Could not create the output texture.");
  }
  {
    // This block scopes every lock: leaving it, by a return or normally, unlocks the output and
    // all inputs before the texture is saved.
    LockedTop out(output.Get());
    std::vector<std::unique_ptr<LockedTop>> locks;
    // A lock is made for every input, null or not, so locks[i] always matches names[i] and
    // inputs[i].
    for (auto& input : inputs) locks.push_back(std::make_unique<LockedTop>(input.Get()));
    for (size_t i = 0; i < names.size(); ++i) {
      if (i == 2) continue;  // the alpha image is optional
      // The first image that failed to load or lock is reported, checked in the order bitmap,
      // base, mask, offset, scale.
      if (!loaded[i] || !locks[i]->Locked()) return BakeFailure(*names[i], CouldNotLoad(*names[i]));
    }
    if (!out.Locked()) return BakeFailure(outputPath, "Could not lock the output texture.");
    // The alpha plane is passed as it is: when the alpha image did not load, the plane is empty
    // and the kernel bakes opaque pixels.
    TRepaintPlanes planes{static_cast<int>(w), static_cast<int>(h), locks[0]->Plane(), locks[1]->Plane(),
                          locks[2]->Plane(),   locks[3]->Plane(),   locks[4]->Plane(), locks[5]->Plane()};
    BakeRepaint(planes, out.Bits(), out.Pitch());
  }
  // The reason comes from CouldNotWrite, which tells a refused input apart from other write
  // errors.
  if (FAILED(D3DXSaveTextureToFileA(outputPath.c_str(), D3DXIFF_BMP, output.Get(), nullptr))) {
    return BakeFailure(outputPath, CouldNotWrite(outputPath));
  }
  // Success returns the path written, which callers print or show.
  return outputPath;
}

}  // namespace zarv::tools::lakivo
