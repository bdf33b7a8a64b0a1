// The layers' namespaces: engine code names platform types unqualified, as the calls it
// makes read in the Direct3D and file-system terms the platform layer stands in for.
// Every engine header that names a platform type includes this, directly or through
// another engine header.
#pragma once

namespace zarv::platform {}

namespace zarv::engine {
using namespace zarv::platform;
}  // namespace zarv::engine
