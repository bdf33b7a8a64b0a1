/*
 * Turns language keys into texts through the environment's optional lookup, and sends script
 * errors to the user as Script reports unless the environment mutes script messages.
 */
#include "engine/objects/script/script_messages.h"

#include "engine/foundation/log.h"

namespace zarv::engine {

std::string ScriptLanguageText(const TScriptEnvironment& environment, std::string_view key) {
  std::string text;
  if (environment.ScriptLanguageLookup && environment.ScriptLanguageLookup(key, text)) return text;
  return "<" + std::string(key) + ">";
}

void ShowScriptError(const TScriptEnvironment& environment, const std::string& text) {
  if (environment.SuppressScriptMessages) return;
  ReportToUser({ReportTopic::Script, ReportSeverity::Error, "", 0, text});
}

}  // namespace zarv::engine
