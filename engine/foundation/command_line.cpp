/*
 * Splits the shared start-up options out of the argument list; every argument it does not
 * recognise goes to Rest in its original order.
 */
#include "engine/foundation/command_line.h"

#include <fstream>

#include "engine/foundation/log.h"

namespace zarv::engine {

TCommonOptions ParseCommonOptions(const std::vector<std::string>& args) {
  TCommonOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-window") {
      options.NoWindow = true;
    } else if (args[i] == "--log") {
      if (i + 1 >= args.size()) {
        options.Error = "--log needs a file name";
        break;
      }
      options.LogFile = args[++i];
    } else if (args[i].rfind("--log=", 0) == 0) {
      // "--log=" with nothing after the six-character prefix leaves LogFile empty, so
      // ApplyCommonOptions keeps logging off.
      options.LogFile = args[i].substr(6);
    } else {
      options.Rest.push_back(args[i]);
    }
  }
  return options;
}

void ApplyCommonOptions(const TCommonOptions& options, TLogSink& sink) {
  if (options.LogFile.empty()) return;
  sink.LogFileName = options.LogFile;
  sink.LogEnabled = true;
}

}  // namespace zarv::engine
