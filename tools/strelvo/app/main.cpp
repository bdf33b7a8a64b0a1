// Strelvo: compiles street descriptions into spline definitions and writes the mesh of a
// spline definition as a DirectX text file, in a window or, with --no-window, as a batch
// run (see strelvo_batch.h). Built twice: the program (help, checks, batch runs) and, with
// ZARV_WINDOW_LIBRARY, its window library (program_start.h).
#include <cstdio>

#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/program_start.h"
#include "tools/strelvo/strelvo_batch.h"
#include "tools/strelvo/strelvo_device.h"

#ifdef ZARV_WINDOW_LIBRARY
#include <QApplication>

#include "tools/strelvo/main_form.h"
#endif

namespace zarv::tools::strelvo {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

TProgramInfo ProgramInfo() {
  return {"Strelvo", "Zarv Strelvo",
          "Usage: Strelvo [options] [STREET.txt | SPLINE.sli ...]\n"
          "       Strelvo --no-window compile STREET.txt ...\n"
          "       Strelvo --no-window export SPLINE.sli ...\n"
          "The street tool. \"compile\" turns each street description (lanes, sidewalks, grass\n"
          "strips) into a spline definition, STREET.sli beside it; \"export\" writes the mesh of\n"
          "each spline definition as a DirectX text file, SPLINE.x beside it. In the window the\n"
          "files named on the command line (or dropped on it) are handled the same way: .sli\n"
          "files are exported, every other file is compiled; a leading \"compile\" or \"export\"\n"
          "decides for all of them. The files written are named in the window's log (on stdout\n"
          "with --no-window).\n\n" +
              CommonOptionsHelp(),
          [](const TCommonOptions& options) { return UnknownOptionProblem(options.Rest); }};
}

#ifdef ZARV_WINDOW_LIBRARY
// "compile" or "export" first decides for every file; otherwise the extension does.
void TakeCommandLineFiles(const std::vector<std::string>& args, TForm1& form) {
  size_t first = 0;
  if (!args.empty() && (args[0] == "compile" || args[0] == "export")) {
    form.CommandLineCommand = args[0] == "compile" ? TFileCommand::Compile : TFileCommand::Export;
    first = 1;
  }
  for (size_t i = first; i < args.size(); ++i)
    if (args[i] != "--") form.CommandLineFiles.push_back(ContentPathOf(SystemPath(args[i])));
}
#endif

}  // namespace
}  // namespace zarv::tools::strelvo

#ifdef ZARV_WINDOW_LIBRARY

extern "C" __attribute__((visibility("default"))) int ZarvRunWindow(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::strelvo;
  return RunWindowProgram(argc, argv, ProgramInfo(), [](QApplication& app, const TCommonOptions& options) {
    int status = 0;
    {
      TForm1 form;
      TakeCommandLineFiles(options.Rest, form);
      form.show();
      status = app.exec();
    }
    return status;
  });
}

#else

int main(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::strelvo;
  return RunProgram(argc, argv, ProgramInfo(), [](const TCommonOptions& options) {
    return RunStrelvoBatch(options.Rest, stdout, stderr);
  });
}

#endif
