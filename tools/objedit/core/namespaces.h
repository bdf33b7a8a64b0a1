// The editor's code names engine and platform functions unqualified, whether they still
// live in the global namespace or already in zarv::engine and zarv::platform.
#pragma once

namespace zarv::platform {}
namespace zarv::engine {}

namespace zarv::tools::objedit {
using namespace zarv::platform;
using namespace zarv::engine;
}  // namespace zarv::tools::objedit
