/*
 * Runs Strelvo's windowless commands: RunStrelvoBatch checks the command word, creates a Direct3D
 * device only for export, then passes each named file to CompileOne or ExportOne. Each file name
 * first goes through SystemPath and ContentPathOf. The helpers name every written file on out and
 * send problems to err through PrintLine. A failed file does not stop the rest, and the exit
 * status is 1 if any file failed.
 */
#include "tools/strelvo/strelvo_batch.h"

#include "engine/render/d3d_init.h"
#include "engine/splines/street_compiler.h"
#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/namespaces.h"
#include "tools/strelvo/spline_export.h"
#include "tools/strelvo/strelvo_device.h"

namespace zarv::tools::strelvo {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Converts the Win1252 text to UTF-8 and flushes after each line, so every line reaches its stream
// at once.
void PrintLine(std::FILE* file, const std::string& win1252Text) {
  std::fprintf(file, "%s\n", Win1252ToUtf8(win1252Text).c_str());
  std::fflush(file);
}

bool CompileOne(const std::string& fileName, std::FILE* out) {
  TStreet street;
  // Prints nothing on failure; only a successful compile names its output.
  if (!CompileStreetFile(street, fileName)) return false;
  // The reported name is the input with its extension replaced, e.g. street.txt gives street.sli.
  PrintLine(out, ChangeFileExt(fileName, ".sli"));
  return true;
}

bool ExportOne(TRenderContext& context, const std::string& fileName, std::FILE* out, std::FILE* err) {
  const TSplineExport result = ExportSplineMesh(context, fileName);
  // Warnings are printed before the result is checked, so they also appear for an export that then
  // fails.
  for (const std::string& warning : result.Warnings)
    PrintLine(err, "Strelvo: warning: " + fileName + ": " + warning);
  if (result.Result != TSplineExportResult::Written) {
    PrintLine(err, "Strelvo: " + SplineExportProblem(fileName, result));
    return false;
  }
  PrintLine(out, result.OutputName);
  return true;
}

}  // namespace

std::string StrelvoUsage() {
  return "Usage: Strelvo --no-window compile STREET.txt ...\n"
         "       Strelvo --no-window export SPLINE.sli ...\n";
}

int RunStrelvoBatch(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // args[0] is the command and at least one file must follow, so {"compile"} alone is rejected
  // with the usage text.
  if (args.size() < 2 || (args[0] != "compile" && args[0] != "export")) {
    std::fprintf(err, "Strelvo: name a command and at least one file.\n%s", StrelvoUsage().c_str());
    return 1;
  }
  const bool compile = args[0] == "compile";
  TStrelvoDevice device;
  // Compiling needs no device, so only export fails when Direct3D cannot start.
  if (!compile && !device.Start()) {
    std::fprintf(err, "Strelvo: no Direct3D device could be created.\n");
    return 1;
  }
  bool allDone = true;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string fileName = ContentPathOf(SystemPath(args[i]));
    const bool done = compile ? CompileOne(fileName, out) : ExportOne(device.Context, fileName, out, err);
    // done is computed before the &&, so every file is handled even after a failure.
    allDone = allDone && done;
  }
  return allDone ? 0 : 1;
}

}  // namespace zarv::tools::strelvo
