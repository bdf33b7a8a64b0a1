// Strelvo: compiles street descriptions into spline definitions and writes the mesh of a
// spline definition as a DirectX text file, in a window or, with --no-window, as a batch
// run (see strelvo_batch.h).
#include <QApplication>
#include <cstdio>

#include "tools/common/program_start.h"
#include "tools/strelvo/main_form.h"
#include "tools/strelvo/strelvo_batch.h"
#include "tools/strelvo/strelvo_device.h"

int main(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::strelvo;
  return RunProgram(
      argc, argv, "Zarv Strelvo",
      [](const TCommonOptions& options) { return RunStrelvoBatch(options.Rest, stdout, stderr); },
      [](QApplication& app, const TCommonOptions&) {
        int status = 0;
        {
          TForm1 form;
          form.show();
          status = app.exec();
        }
        StopStrelvoDevice();
        return status;
      });
}
