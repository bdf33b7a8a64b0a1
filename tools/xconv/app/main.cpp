// ZarvXConv: converts DirectX text meshes (.x) into z3d meshes, in a window or, with
// --no-window, as a batch run.
#include <QApplication>
#include <cstdio>

#include "tools/common/namespaces.h"
#include "tools/common/program_start.h"
#include "tools/xconv/main_form.h"
#include "tools/xconv/xconv_batch.h"
#include "tools/xconv/xconv_session.h"

namespace zarv::tools::xconv {
namespace {

bool ParseSwitches(const TCommonOptions& options, TXConvSwitches& switches) {
  std::string error;
  if (ParseXConvSwitches(options.Rest, switches, error)) return true;
  std::fprintf(stderr, "ZarvXConv: %s\n%s", error.c_str(), XConvSwitchHelp().c_str());
  return false;
}

}  // namespace
}  // namespace zarv::tools::xconv

int main(int argc, char** argv) {
  using namespace zarv::tools;
  using namespace zarv::tools::xconv;
  return RunProgram(
      argc, argv, XConvApplicationTitle,
      [](const TCommonOptions& options) {
        TXConvSwitches switches;
        if (!ParseSwitches(options, switches)) return 1;
        return RunXConvBatch(switches, stdout);
      },
      [](QApplication& app, const TCommonOptions& options) {
        TXConvSwitches switches;
        if (!ParseSwitches(options, switches)) return 1;
        TMainForm form(switches);
        form.show();
        return app.exec();
      });
}
