// ZarvObjEdit, the junction editor: ZarvObjEdit [--main-folder DIR] [FILE.sco]
#include <QApplication>
#include <cstdio>

#include "tools/common/program_start.h"
#include "tools/objedit/core/editor_environment.h"
#include "tools/objedit/main_form.h"

namespace zarv::tools::objedit {
namespace {

int RunBatch(const TCommonOptions& common) {
  const TEditorOptions options = ParseEditorOptions(common.Rest);
  if (!options.Error.empty()) {
    std::fprintf(stderr, "ZarvObjEdit: %s\n", options.Error.c_str());
    return 1;
  }
  std::fprintf(stderr, "ZarvObjEdit: drawing a scenery object without a window is not available yet\n");
  return 2;
}

int RunWindow(QApplication& app, const TCommonOptions& common) {
  const TEditorOptions options = ParseEditorOptions(common.Rest);
  if (!options.Error.empty() || options.Render) {
    std::fprintf(stderr, "ZarvObjEdit: %s\n",
                 options.Error.empty() ? "--render needs --no-window" : options.Error.c_str());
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
