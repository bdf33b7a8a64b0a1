/*
 * Renders an object file to a PNG without a window. It opens an offscreen device, loads the
 * editor's assets and the object, draws one frame of the view tab, reads the presented pixels back
 * and writes them as PNG. The exit code is 0 only when the object loaded completely, the helper
 * assets reported no problems and the picture was written. Messages go to err, and the written
 * file's name goes to out.
 */
#include "tools/objedit/core/render_command.h"

#include <memory>

#include "engine/foundation/log.h"
#include "engine/render/d3d_init.h"
#include "engine/render/material_manager.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "platform/gfx/gl/gl_offscreen.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/editor_frame.h"
#include "tools/objedit/core/editor_render.h"
#include "tools/objedit/core/near_miss_overlay.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The write callback for stb: it appends each chunk of encoded bytes to the std::string passed as
// context.
void AppendBytes(void* context, void* data, int size) {
  if (size > 0)
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The drawing device of one render: an offscreen OpenGL window with the device on it, and
// the managers the editor draws with. Everything is released in the order the device
// wants (textures and meshes before the device).
class TOffscreenEditorDevice {
 public:
  TOffscreenEditorDevice() = default;
  TOffscreenEditorDevice(const TOffscreenEditorDevice&) = delete;
  TOffscreenEditorDevice& operator=(const TOffscreenEditorDevice&) = delete;
  // The device and its managers are released before the window that carries the context they were
  // made on.
  ~TOffscreenEditorDevice() {
    ReleaseEditorDevice(Context, direct3D_);
    Window.reset();
  }

  // False (error says why) when no context or no device could be made.
  bool Create(int width, int height, std::string& error) {
    // A second Create is refused, so the device made by the first one stays the one the destructor
    // releases.
    if (Context.D3DDevice) {
      error = "a drawing device exists already";
      return false;
    }
    // On failure the window factory fills error itself.
    Window = OffscreenGlWindow::Create(static_cast<UINT>(width), static_cast<UINT>(height), &error);
    if (!Window) return false;
    D3DPRESENT_PARAMETERS parameters;
    if (!InitDirect3D(Window.get(), width, height, direct3D_, Context.D3DDevice, parameters)) {
      error = "the device could not be created on " + Window->RendererName();
      return false;
    }
    PrepareEditorDevice(Context);
    return true;
  }

  std::unique_ptr<OffscreenGlWindow> Window;
  TRenderContext Context;

 private:
  IDirect3D9* direct3D_ = nullptr;
};

// Only the angles and distance given in the options override the camera's defaults.
void AimCamera(const TEditorOptions& options, TEditorView& view) {
  TCamera& camera = view.Camera.Camera();
  if (options.Yaw) camera.Yaw = *options.Yaw;
  if (options.Pitch) camera.Pitch = *options.Pitch;
  if (options.Distance) camera.Distance = *options.Distance;
}

}  // namespace

void ShowDocumentAsPicture(TEditorDocument& document, TEditorOverlay& overlay) {
  if (!document.HasObject()) return;
  // The selection is cleared first, so the picture shows no path as selected.
  document.ClearSelection();
  ShowOpenEnds(document.Object->CrossingPaths, document.PathDisplays.Markers.size(), overlay);
  ShowConflictPoints(document.SignalPlan(), overlay);
}

namespace {

// Draws the object; false when the device could not draw. loaded: whether the object read
// completely.
bool DrawObject(const TEditorOptions& options, TEditorDocument& document, TEditorAssets& assets,
                bool& loaded) {
  // Load's result only reports whether reading finished. Drawing goes on either way, showing the
  // object as far as it was read.
  loaded = document.Load(AbsoluteContentPathOf(SystemPath(options.ObjectFile)), assets.TemplateList);
  TEditorOverlay overlay;
  ShowDocumentAsPicture(document, overlay);
  TEditorView view;
  AimCamera(options, view);
  TEditorRenderCache cache;
  // The cache, overlay and view are fresh for each render, and the frame is drawn as the view tab
  // at the requested pixel size.
  const TFrameRequest request{options.RenderWidth, options.RenderHeight, ViewTab, false};
  return RenderEditorFrame(cache, document, overlay, view, assets, request);
}

}  // namespace

std::string EncodePng(const ImagePixels& image) {
  // An empty image gives an empty string, which the caller treats as a failed write.
  if (image.Width == 0 || image.Height == 0) return {};
  std::vector<uint8_t> rgb;
  rgb.reserve(image.Argb.size() * 3);
  for (const uint32_t pixel : image.Argb) {
    // Each ARGB pixel loses its alpha. For example, 0xFF336699 becomes the bytes 0x33, 0x66, 0x99.
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  std::string bytes;
  const int width = static_cast<int>(image.Width);
  const int height = static_cast<int>(image.Height);
  // Rows are three bytes per pixel with no padding. A zero return from stb means encoding failed,
  // and an empty string is returned.
  if (!stbi_write_png_to_func(AppendBytes, &bytes, width, height, 3, rgb.data(), width * 3)) return {};
  return bytes;
}

int RunRenderCommand(const TEditorOptions& options, const std::string& mainFolder,
                     const std::string& installedFolder, std::ostream& out, std::ostream& err) {
  // Names on the command line mean the folder the command was started in.
  const std::string outputName = AbsoluteContentPathOf(SystemPath(options.RenderOutput));
  TEditorOptions resolved = options;
  resolved.ObjectFile = ToOsPath(AbsoluteContentPathOf(SystemPath(options.ObjectFile)));

  TOffscreenEditorDevice device;
  std::string error;
  // The device is made before anything else because LoadEditorAssets draws on its context.
  if (!device.Create(options.RenderWidth, options.RenderHeight, error)) {
    err << "ZarvObjEdit: no device to draw with: " << error << "\n";
    return 1;
  }
  if (!DirectoryExists(mainFolder)) {
    err << "ZarvObjEdit: the main folder " << ToOsPath(mainFolder) << " does not exist\n";
    return 1;
  }
  // The document's content names (and the helper files') are looked up in its main folder.
  TEditorDocument document(mainFolder);
  device.Context.ContentFolders = &document.Content.Folders;
  std::unique_ptr<TEditorAssets> assets = LoadEditorAssets(device.Context, mainFolder, installedFolder);
  // The template list resolves names through the same content as the document.
  assets->TemplateList.Content = &document.Content;
  if (!assets->InstalledNote.empty()) err << "note: " << Win1252ToUtf8(assets->InstalledNote) << "\n";
  // A path or marker the picture cannot show as the editor does makes it a failed one.
  for (const std::string& problem : assets->Problems)
    err << "ZarvObjEdit: " << Win1252ToUtf8(problem) << "; the picture lacks what it draws\n";
  // Helper problems do not stop the render. They only turn the exit code into 1 at the end.
  const bool helpersUsable = assets->Problems.empty();

  bool loaded = false;
  if (!DrawObject(resolved, document, *assets, loaded)) {
    err << "ZarvObjEdit: the frame could not be drawn\n";
    return 1;
  }
  // An incomplete load still writes the picture, but the exit code becomes 1.
  if (!loaded) {
    err << "ZarvObjEdit: " << resolved.ObjectFile
        << " could not be loaded completely; it is drawn as far as it was read (--log FILE tells why)\n";
  }
  // The pixels are read back from what the window last presented, which is the frame DrawObject
  // just drew.
  const std::string png = EncodePng(device.Window->ReadPresentedImage());
  if (png.empty() || !WriteFileBytes(outputName, png)) {
    err << "ZarvObjEdit: " << ToOsPath(outputName) << " could not be written\n";
    return 1;
  }
  out << ToOsPath(outputName) << "\n";
  // The picture was written. Success still needs both a complete load and usable helpers.
  return loaded && helpersUsable ? 0 : 1;
}

}  // namespace zarv::tools::objedit
