// The converter's command line: switches that preset the conversion (with the window's
// check-box defaults) and the X files to convert, in order.
#pragma once

#include <string>
#include <vector>

#include "engine/meshformats/convert_options.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::xconv {

struct TXConvSwitches {
  engine::ConvertOptions Options;
  bool ShowDetails = false;
  // Files converted at a time by a batch run; 0: one per processor.
  int Jobs = 0;
  std::vector<std::string> Files;  // as given (UTF-8)
};

// Every argument starting with "--" is a switch (unknown ones are an error); after a
// lone "--" every argument is a file. The common options ("--no-window", "--log")
// are taken off before. "--jobs N" (or "--jobs=N") takes a count of at least 1.
bool ParseXConvSwitches(const std::vector<std::string>& args, TXConvSwitches& switches, std::string& error);

// One line per switch, for the usage text.
std::string XConvSwitchHelp();

}  // namespace zarv::tools::xconv
