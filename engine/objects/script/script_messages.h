// Message texts and reports of the script compiler and the constant loader.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/namespaces.h"

namespace zarv::engine {

// Keeps the compiler's and the constant loader's errors from the user (off in these programs).
extern bool SuppressScriptMessages;

// The host's language table: true and the text when it has a row for the key.
using TLanguageLookup = bool (*)(std::string_view key, std::string& text);
// None in these programs, which load no table.
extern TLanguageLookup ScriptLanguageLookup;

// The text of a language key; "<" + key + ">" when the table has no row for it.
std::string ScriptLanguageText(std::string_view key);

// Reports the error to the user (a Script report), unless SuppressScriptMessages is set.
void ShowScriptError(const std::string& text);

}  // namespace zarv::engine
