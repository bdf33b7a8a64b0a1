// The layers' namespaces. Engine headers name platform types qualified
// (platform::IDirect3DDevice9); an engine .cpp file may bring zarv::platform in
// after its includes, as its calls read in the Direct3D and file-system terms the
// platform layer stands in for.
#pragma once

namespace zarv::platform {}
namespace zarv::engine {}
