// The start-up options every program shares: "--no-window" for batch use and
// "--log FILE" to switch the engine log on into FILE.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/log.h"

namespace zarv::engine {

struct TCommonOptions {
  bool NoWindow = false;
  std::string LogFile;            // empty: logging stays off
  std::vector<std::string> Rest;  // every other argument, in order
  std::string Error;              // non-empty when the options were malformed
};

// Parses argv[1..]; "--log" needs a value.
TCommonOptions ParseCommonOptions(const std::vector<std::string>& args);
// Switches the sink's log on when a file was given (creating or appending to it).
void ApplyCommonOptions(const TCommonOptions& options, TLogSink& sink);

}  // namespace zarv::engine
