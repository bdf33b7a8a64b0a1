#include "engine/objects/script/script_messages.h"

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
  ShowMessageBox(PromptIcon::Error, ScriptErrorCaption, text, ScriptErrorButtons);
}

}  // namespace zarv::engine
