// ZarvObjEdit, the junction editor: ZarvObjEdit [--main-folder DIR] [FILE.sco]; the batch
// commands are listed in core/editor_environment.h. Built twice: the program (help, checks,
// batch runs) and, with ZARV_WINDOW_LIBRARY, its window library (program_start.h).
#include <cstdio>
#include <iostream>

#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "tools/common/program_start.h"
#include "tools/objedit/core/document_prompts.h"
#include "tools/objedit/core/editor_environment.h"
#include "tools/objedit/core/objedit_batch.h"

#ifdef ZARV_WINDOW_LIBRARY
#include <QApplication>
#include <QScreen>

#include "tools/objedit/main_form.h"
#endif

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

#ifndef ZARV_WINDOW_LIBRARY
// Runs the --no-window commands. An option error is printed with the program's name and ends with
// status 1 before any folder is looked up.
int RunBatch(const TCommonOptions& common) {
  const TEditorOptions options = ParseEditorOptions(common.Rest);
  if (!options.Error.empty()) {
    std::fprintf(stderr, "ZarvObjEdit: %s\n", options.Error.c_str());
    return 1;
  }
  // The program's folder is used twice: to choose the default main folder and to find the
  // installed data folder.
  const std::string programFolder = RunningProgramFolder();
  // Output goes to the standard streams; CurrentLocalTime is passed as the time source.
  return RunObjectBatch(options, ChooseMainFolder(options, programFolder), std::cout, std::cerr,
                        CurrentLocalTime, InstalledDataFolder(programFolder));
}
#endif

#ifdef ZARV_WINDOW_LIBRARY
// Opens the editor window. The batch flags need --no-window, so they are refused here with status
// 1, as is any option error; the error text wins when both apply.
int RunWindow(QApplication& app, const TCommonOptions& common) {
  const TEditorOptions options = ParseEditorOptions(common.Rest);
  if (!options.Error.empty() || options.Render || options.Check || options.Resave) {
    std::fprintf(
        stderr, "ZarvObjEdit: %s\n",
        options.Error.empty() ? "--render, --check and --resave need --no-window" : options.Error.c_str());
    return 1;
  }
  int status = 0;
  {
    // The form lives only inside this block, so it is destroyed after the event loop ends but
    // before RunWindow returns, while app still exists.
    Tform_objedit form(ChooseMainFolder(options, RunningProgramFolder()));
    // Without a window manager (a bare X server) "maximised" changes nothing: start at the
    // screen's size so the drawing panel is usable there too.
    if (QScreen* screen = QGuiApplication::primaryScreen()) form.resize(screen->availableGeometry().size());
    // Called after the resize, so where a window manager exists the window still ends maximised.
    form.showMaximized();
    // A file named on the command line opens after the window is shown; its system path is turned
    // into a content path first.
    if (!options.ObjectFile.empty()) form.OpenObjectFile(ContentPathOf(SystemPath(options.ObjectFile)));
    status = app.exec();
  }
  return status;
}
#endif

}  // namespace

// Gives the program name, caption, help text and a check of the remaining arguments, all shared by
// both builds.
TProgramInfo ProgramInfo() {
  return {"ZarvObjEdit", EditorCaption,
          "Usage: ZarvObjEdit [options] [--main-folder DIR] [FILE.sco]\n"
          "The junction and scenery-object editor: edits the crossing paths, spline templates\n"
          "and traffic lights of scenery objects (.sco). It works in a main folder, by default\n"
          "the parent of the program's folder, and draws with the helper files\n"
          "helper\\path.sli, helper\\ks.x and texture\\helper_path_*.bmp found there; the ones\n"
          "it lacks come from the installed copy, share/zarv beside the program's folder.\n\n"
          "  --main-folder DIR       work in DIR instead\n\n"
          "Batch commands (with --no-window):\n"
          "  --render FILE.sco OUT.png [--size WxH] [--yaw DEG] [--pitch DEG] [--distance M]\n"
          "                          draw the object as the editor shows it (model, templates,\n"
          "                          paths, markers) into a PNG; needs no display (800x600,\n"
          "                          the editor's start camera unless given; a negative value\n"
          "                          after \"=\": --pitch=-60)\n"
          "  --check FILE.sco ...    load each object in the main folder as the window does and\n"
          "                          report what loaded, every texture it looked up, every\n"
          "                          warning and error; exit status 1 when an object failed to\n"
          "                          load (missing textures, path ends that nearly meet but do\n"
          "                          not join, a file without any keyword, references to\n"
          "                          traffic lights that do not exist and phases past the\n"
          "                          period are warnings)\n"
          "  --check --strict FILE.sco ...  exit status 1 also when an object only warned\n"
          "  --check --json FILE.sco ...   the same as one JSON object per file and line\n"
          "  --resave FILE.sco       load and save the object as Save does (backup first)\n\n" +
              CommonOptionsHelp(),
          [](const TCommonOptions& options) {
            // Returns why the arguments are refused, or an empty string when they pass; for
            // example "-x" is refused by the loop below.
            const TEditorOptions editor = ParseEditorOptions(options.Rest);
            if (!editor.Error.empty()) return editor.Error;
            // Its parser takes "--" options; a single dash is never a file name either.
            for (const std::string& arg : options.Rest)
              if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') return "unknown option " + arg;
            return std::string();
          }};
}

}  // namespace zarv::tools::objedit

#ifdef ZARV_WINDOW_LIBRARY

// extern "C" keeps the name unmangled and the attribute exports it from the window library, so it
// can be looked up by that name; it runs RunWindow through RunWindowProgram.
extern "C" __attribute__((visibility("default"))) int ZarvRunWindow(int argc, char** argv) {
  using namespace zarv::tools::objedit;
  return zarv::tools::RunWindowProgram(argc, argv, ProgramInfo(), RunWindow);
}

#else

// The program build runs the shared start-up with RunBatch as its action.
int main(int argc, char** argv) {
  using namespace zarv::tools::objedit;
  return zarv::tools::RunProgram(argc, argv, ProgramInfo(), RunBatch);
}

#endif
