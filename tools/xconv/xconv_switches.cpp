/*
 * Parses the converter's command line. A table maps each on/off switch to a bool member of
 * ConvertOptions, or through a null member to ShowDetails, along with the value it sets.
 * ParseXConvSwitches walks the arguments in order, so a later switch for the same option wins. It
 * handles --jobs apart from the table, taking its count from the next argument or from after "=".
 * XConvSwitchHelp prints the same table, so a new entry also appears in the usage text.
 */
#include "tools/xconv/xconv_switches.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace zarv::tools::xconv {

using namespace zarv::engine;

namespace {

struct SwitchEntry {
  const char* Name;
  bool ConvertOptions::*Option;  // nullptr: the details switch
  bool Value;
  const char* Help;
};

// Pairs such as --opt-materials and --no-opt-materials set the same member to opposite values;
// only the last one given counts.
const SwitchEntry SwitchTable[] = {
    {"--separate-files", &ConvertOptions::SeparateFiles, true, "one z3d file per mesh"},
    {"--opt-materials", &ConvertOptions::OptimizeMaterials, true, "drop unused materials (default)"},
    {"--no-opt-materials", &ConvertOptions::OptimizeMaterials, false, "keep unused materials"},
    {"--opt-vertices", &ConvertOptions::OptimizeVertices, true, "weld identical vertices (default)"},
    {"--no-opt-vertices", &ConvertOptions::OptimizeVertices, false, "keep every corner"},
    {"--local-pos-as-global", &ConvertOptions::SubmeshLocalPosAsGlobal, true, "keep mesh-space positions"},
    {"--remove-specular", &ConvertOptions::RemoveSpecular, true, "white specular becomes black (default)"},
    {"--no-remove-specular", &ConvertOptions::RemoveSpecular, false, "keep white specular"},
    {"--z-up", &ConvertOptions::XFileZUp, true, "the X file is z-up (default)"},
    {"--no-z-up", &ConvertOptions::XFileZUp, false, "the X file is y-up"},
    {"--all-normals-up", &ConvertOptions::AllNormalsUp, true, "every normal points up"},
    {"--show-details", nullptr, true, "log the parsed X file"},
};

const SwitchEntry* FindSwitch(const std::string& name) {
  for (const SwitchEntry& entry : SwitchTable)
    if (name == entry.Name) return &entry;
  return nullptr;
}

constexpr const char* JobsSwitch = "--jobs";
// More workers than this only cost memory: no machine of ours has more processors.
constexpr int MaxJobs = 256;

bool ParseJobCount(const std::string& text, int& jobs, std::string& error) {
  char* end = nullptr;
  // For an empty text strtol is not called, and the || in the check below returns before end is
  // read. "8" gives 8; "8x" stops at 'x', so *end is not '\0'; "0" and "257" fall outside 1..256.
  const long value = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > MaxJobs) {
    error = std::string(JobsSwitch) + " needs a number from 1 to " + std::to_string(MaxJobs) + ", not \"" +
            text + "\"";
    return false;
  }
  // Here the value lies within 1..MaxJobs, so it fits an int.
  jobs = static_cast<int>(value);
  return true;
}

}  // namespace

bool ParseXConvSwitches(const std::vector<std::string>& args, TXConvSwitches& switches, std::string& error) {
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is taken as a file. A single dash followed by more text, such as "-x", counts as
    // a switch and is an unknown-switch error.
    const bool looksLikeSwitch = arg.size() > 1 && arg[0] == '-';
    if (filesOnly || !looksLikeSwitch) {
      switches.Files.push_back(arg);
      continue;
    }
    // After "--", even "--jobs" or "--z-up" is taken as a file name.
    if (arg == "--") {
      filesOnly = true;
      continue;
    }
    if (arg == JobsSwitch) {
      if (i + 1 >= args.size()) {
        error = std::string(JobsSwitch) + " needs a number";
        return false;
      }
      // The ++i uses up the count, so it is not read again as a file.
      if (!ParseJobCount(args[++i], switches.Jobs, error)) return false;
      continue;
    }
    // rfind at position 0 is a prefix test: "--jobs=4" passes "4", and "--jobs=" passes an empty
    // text, which ParseJobCount rejects.
    if (arg.rfind(std::string(JobsSwitch) + "=", 0) == 0) {
      if (!ParseJobCount(arg.substr(std::string(JobsSwitch).size() + 1), switches.Jobs, error)) return false;
      continue;
    }
    const SwitchEntry* entry = FindSwitch(arg);
    if (entry == nullptr) {
      error = "unknown switch " + arg;
      return false;
    }
    // Setting through the member pointer lets one loop serve every option of the table.
    if (entry->Option == nullptr)
      switches.ShowDetails = entry->Value;
    else
      switches.Options.*(entry->Option) = entry->Value;
  }
  return true;
}

std::string XConvSwitchHelp() {
  std::string text;
  for (const SwitchEntry& entry : SwitchTable) {
    std::string name = entry.Name;
    // Names are padded to column 24: "--z-up" (6 characters) gets 18 spaces and
    // "--local-pos-as-global" (21) gets 3; a name of 24 characters or more gets a single space.
    text += "  " + name + std::string(name.size() < 24 ? 24 - name.size() : 1, ' ') + entry.Help + "\n";
  }
  // --jobs is not in the table, so its two lines are written here by hand, aligned to the same
  // column.
  text +=
      "  --jobs N                batch runs: convert N files at a time (default: one per\n"
      "                          processor); the report keeps the files' order\n";
  return text;
}

}  // namespace zarv::tools::xconv
