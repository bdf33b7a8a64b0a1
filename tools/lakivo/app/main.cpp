// Lakivo: bakes a painted bitmap and a repaint configuration into a finished texture,
// in a window or, with --no-window CONFIG.rpc BITMAP.bmp, as a batch run.
#include <QApplication>
#include <cstdio>

#include "tools/common/program_start.h"
#include "tools/lakivo/lakivo_batch.h"
#include "tools/lakivo/main_form.h"

int main(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::lakivo;
  return RunProgram(
      argc, argv, "Zarv Lakivo",
      [](const TCommonOptions& options) { return RunLakivoBatch(options.Rest, stdout, stderr); },
      [](QApplication& app, const TCommonOptions&) {
        TForm1 form;
        form.show();
        return app.exec();
      });
}
