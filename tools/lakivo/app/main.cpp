// Lakivo: bakes a painted bitmap and a repaint configuration into a finished texture,
// in a window or, with --no-window CONFIG.rpc BITMAP.bmp, as a batch run. Built twice: the
// program (help, checks, batch runs) and, with ZARV_WINDOW_LIBRARY, its window library
// (program_start.h).
#include <cstdio>

#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/program_start.h"
#include "tools/lakivo/lakivo_batch.h"

#ifdef ZARV_WINDOW_LIBRARY
#include <QApplication>

#include "tools/lakivo/main_form.h"
#endif

namespace zarv::tools::lakivo {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// A batch run needs both files; the window asks for what is not named (so a configuration
// opened from the file manager is enough to start).
std::string CheckArguments(const TCommonOptions& options) {
  std::string problem = UnknownOptionProblem(options.Rest);
  if (problem.empty() && (options.NoWindow ? options.Rest.size() != 2 : options.Rest.size() > 2))
    problem = "name the repaint configuration (.rpc) and the painted bitmap, in this order";
  return problem;
}

TProgramInfo ProgramInfo() {
  return {"Lakivo", "Zarv Lakivo",
          "Usage: Lakivo [options] [CONFIG.rpc BITMAP.bmp]\n"
          "The repaint baker: bakes a painted bitmap with the images its repaint configuration\n"
          "(.rpc) names into a finished texture, BITMAP.dds beside the bitmap. In the window\n"
          "\"Convert\" asks for the configuration and the bitmap (or takes them from the command\n"
          "line or from files dropped on the window, asking for the one not given), shows the\n"
          "bitmap, asks before baking and then shows the result. With --no-window both files are needed and "
          "the bake runs\n"
          "without asking; the file written is named on stdout.\n\n" +
              CommonOptionsHelp(),
          CheckArguments};
}

}  // namespace
}  // namespace zarv::tools::lakivo

#ifdef ZARV_WINDOW_LIBRARY

extern "C" __attribute__((visibility("default"))) int ZarvRunWindow(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::lakivo;
  return RunWindowProgram(argc, argv, ProgramInfo(), [](QApplication& app, const TCommonOptions& options) {
    TForm1 form;
    for (const std::string& file : options.Rest)
      form.CommandLineFiles.push_back(ContentPathOf(SystemPath(file)));
    form.show();
    return app.exec();
  });
}

#else

int main(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::lakivo;
  return RunProgram(argc, argv, ProgramInfo(), [](const TCommonOptions& options) {
    return RunLakivoBatch(options.Rest, stdout, stderr);
  });
}

#endif
