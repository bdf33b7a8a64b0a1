// ZarvXConv: converts DirectX text meshes (.x) into z3d meshes, in a window or, with
// --no-window, as a batch run. Built twice: the program (help, checks, batch runs) and,
// with ZARV_WINDOW_LIBRARY, its window library (program_start.h).
#include <cstdio>

#include "tools/common/namespaces.h"
#include "tools/common/program_start.h"
#include "tools/xconv/xconv_batch.h"
#include "tools/xconv/xconv_session.h"

#ifdef ZARV_WINDOW_LIBRARY
#include <QApplication>

#include "tools/xconv/main_form.h"
#endif

namespace zarv::tools::xconv {
using namespace zarv::engine;

namespace {

// Parses the switches from the options left after the common ones. On error it prints the error
// and the switch help to stderr and returns false.
bool ParseSwitches(const TCommonOptions& options, TXConvSwitches& switches) {
  std::string error;
  if (ParseXConvSwitches(options.Rest, switches, error)) return true;
  std::fprintf(stderr, "ZarvXConv: %s\n%s", error.c_str(), XConvSwitchHelp().c_str());
  return false;
}

// Returns an error text, or an empty string when the arguments are acceptable. With --no-window at
// least one file is required. It only checks, so each build's lambda parses the switches again to
// fill them.
std::string CheckArguments(const TCommonOptions& options) {
  TXConvSwitches switches;
  std::string error;
  if (!ParseXConvSwitches(options.Rest, switches, error)) return error;
  if (options.NoWindow && switches.Files.empty()) return "name at least one FILE.x to convert";
  return "";
}

// Bundles the program name, window title, full help text and the argument check into one value for
// both builds.
TProgramInfo ProgramInfo() {
  return {"ZarvXConv", XConvApplicationTitle,
          "Usage: ZarvXConv [options] [switches] [FILE.x ...]\n"
          "Converts DirectX text meshes (.x) into the simulator's z3d meshes: FILE.z3d beside\n"
          "each FILE.x, or FILE_MESH.z3d for each mesh with --separate-files. With files on the\n"
          "command line the window converts them and closes; without, \"Convert...\" asks for one.\n"
          "The log area names problems and the files written; with --no-window problems go to\n"
          "stderr (with exit status 1) and a successful run prints nothing.\n\n"
          "Switches (the window's check boxes):\n" +
              XConvSwitchHelp() + "\n" + CommonOptionsHelp(),
          CheckArguments};
}

}  // namespace
}  // namespace zarv::tools::xconv

#ifdef ZARV_WINDOW_LIBRARY

// The window library's exported entry point. A nonzero status from the event loop wins; otherwise
// the form's own ExitStatus is returned.
extern "C" __attribute__((visibility("default"))) int ZarvRunWindow(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::xconv;
  return RunWindowProgram(argc, argv, ProgramInfo(), [](QApplication& app, const TCommonOptions& options) {
    TXConvSwitches switches;
    if (!ParseSwitches(options, switches)) return 1;
    TMainForm form(switches);
    form.show();
    const int status = app.exec();
    return status != 0 ? status : form.ExitStatus();
  });
}

#else

// The program build: the batch run's return value becomes the exit status.
int main(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::xconv;
  return RunProgram(argc, argv, ProgramInfo(), [](const TCommonOptions& options) {
    TXConvSwitches switches;
    if (!ParseSwitches(options, switches)) return 1;
    return RunXConvBatch(switches, stdout);
  });
}

#endif
