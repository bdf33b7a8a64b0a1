// What the scripts of one host share beyond a single run: whether compile messages are
// shown, the host's language table, the last $msg, whether a stack dump was shown and the
// generator the scripts' random draws come from.
// The host creates one and hands it to the compiler, the constant loader and every run;
// two hosts in one process each keep their own.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace zarv::engine {

// The host's language table: true and the text when it has a row for the key.
using TLanguageLookup = bool (*)(std::string_view key, std::string& text);

struct TScriptEnvironment {
  // Keeps the compiler's and the constant loader's errors from the user (off in these programs).
  bool SuppressScriptMessages = false;
  // None in these programs, which load no table.
  TLanguageLookup ScriptLanguageLookup = nullptr;
  // The text and tick time (milliseconds) of the last $msg, for the host to display.
  std::string ScriptMessageText;
  uint32_t ScriptMessageTime = 0;
  // Set by the first %stackdump%; later dumps show nothing.
  bool ScriptStackDumpShown = false;
  // Seeded from the system once per host; a test seeds it for repeatable draws.
  std::mt19937 ScriptRandom{std::random_device{}()};
};

}  // namespace zarv::engine
