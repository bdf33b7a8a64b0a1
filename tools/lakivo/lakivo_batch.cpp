/*
 * Runs Lakivo without a window. Exactly two arguments are required. The paths are turned into
 * content paths and a Direct3D device is created without a window. The bake runs, device and
 * Direct3D are released, and then either the written file's name or the failure reason is printed,
 * converted from Windows-1252 to UTF-8.
 */
#include "tools/lakivo/lakivo_batch.h"

#include "engine/render/d3d_init.h"
#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/namespaces.h"
#include "tools/lakivo/repaint_bake.h"

namespace zarv::tools::lakivo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

const char* const kUsage = "usage: Lakivo --no-window CONFIG.rpc BITMAP.bmp\n";

}  // namespace

int RunLakivoBatch(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.size() != 2) {
    std::fputs(kUsage, err);
    return 1;
  }
  // Paths from the command line are the system's own names and reach the files unchanged.
  const std::string config = ContentPathOf(SystemPath(args[0]));
  const std::string bitmap = ContentPathOf(SystemPath(args[1]));
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS parameters{};
  // No window and a 0×0 size: the device is used only to create and save textures.
  InitDirect3D(nullptr, 0, 0, direct3D, device, parameters);
  const engine::TResult<std::string> written = BakeRepaintFiles(device, config, bitmap);
  // Released before the result is examined, so success and failure both free them.
  if (device) device->Release();
  if (direct3D) direct3D->Release();
  if (!written) {
    // Reasons are Windows-1252 text and are converted to UTF-8 before reaching the terminal.
    std::fprintf(err, "Lakivo: %s\n", Win1252ToUtf8(written.Report().Reason).c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", Win1252ToUtf8(written.Value()).c_str());
  return 0;
}

}  // namespace zarv::tools::lakivo
