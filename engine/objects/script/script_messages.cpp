#include "engine/objects/script/script_messages.h"

#include "engine/foundation/log.h"

namespace zarv::engine {

bool SuppressScriptMessages = false;
TLanguageLookup ScriptLanguageLookup = nullptr;

std::string ScriptLanguageText(std::string_view key) {
  std::string text;
  if (ScriptLanguageLookup && ScriptLanguageLookup(key, text)) return text;
  return "<" + std::string(key) + ">";
}

void ShowScriptError(const std::string& text) {
  if (SuppressScriptMessages) return;
  ReportToUser({ReportTopic::Script, ReportSeverity::Error, "", 0, text});
}

}  // namespace zarv::engine
