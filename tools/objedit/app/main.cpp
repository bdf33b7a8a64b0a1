// ZarvObjEdit, the junction editor: ZarvObjEdit [--main-folder DIR] [FILE.sco]; the batch
// commands are listed in core/editor_environment.h.
#include <QApplication>
#include <cstdio>
#include <iostream>

#include "tools/common/program_start.h"
#include "tools/objedit/core/editor_environment.h"
#include "tools/objedit/core/objedit_batch.h"
#include "tools/objedit/main_form.h"

namespace zarv::tools::objedit {
namespace {

int RunBatch(const TCommonOptions& common) {
  const TEditorOptions options = ParseEditorOptions(common.Rest);
  if (!options.Error.empty()) {
    std::fprintf(stderr, "ZarvObjEdit: %s\n", options.Error.c_str());
    return 1;
  }
  return RunObjectBatch(options, ChooseMainFolder(options, RunningProgramFolder()), std::cout, std::cerr);
}

int RunWindow(QApplication& app, const TCommonOptions& common) {
  const TEditorOptions options = ParseEditorOptions(common.Rest);
  if (!options.Error.empty() || options.Render || options.Check || options.Resave) {
    std::fprintf(
        stderr, "ZarvObjEdit: %s\n",
        options.Error.empty() ? "--render, --check and --resave need --no-window" : options.Error.c_str());
    return 1;
  }
  if (!options.ObjectFile.empty()) {
    std::fprintf(stderr, "ZarvObjEdit: opening %s is not available yet\n", options.ObjectFile.c_str());
  }
  int status = 0;
  {
    Tform_objedit form(ChooseMainFolder(options, RunningProgramFolder()));
    form.showMaximized();
    status = app.exec();
  }
  StopEditorDevice();
  return status;
}

}  // namespace

int Main(int argc, char** argv) {
  return RunProgram(argc, argv, EditorCaption, RunBatch, RunWindow);
}

}  // namespace zarv::tools::objedit

int main(int argc, char** argv) {
  return zarv::tools::objedit::Main(argc, argv);
}
