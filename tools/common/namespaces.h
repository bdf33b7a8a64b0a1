// The programs' namespaces: tools/common in zarv::tools, each program in
// zarv::tools::<program>; engine and platform names are used unqualified in both.
#pragma once

#include "engine/foundation/namespaces.h"

namespace zarv::tools {
using namespace zarv::engine;
using namespace zarv::platform;
}  // namespace zarv::tools
