// Message texts of the script compiler and the constant loader.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/namespaces.h"
#include "engine/objects/script/script_environment.h"

namespace zarv::engine {

// The text of a language key in the environment's table; "<" + key + ">" when it has no
// row for it.
std::string ScriptLanguageText(const TScriptEnvironment& environment, std::string_view key);

// Reports the error to the user (a Script report), unless the environment suppresses
// script messages.
void ShowScriptError(const TScriptEnvironment& environment, const std::string& text);

}  // namespace zarv::engine
