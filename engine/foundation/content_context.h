// The application's main folder, which content paths such as spline templates are
// written relative to.
#pragma once

#include <string>

namespace zarv::engine {

// Content path without a trailing separator; the program that needs it sets it at start.
extern std::string MainFolder;

}  // namespace zarv::engine
