// The programs' namespaces: tools/common in zarv::tools, each program in
// zarv::tools::<program>. Headers name engine and platform types qualified
// (engine::TSceneryObject, platform::SystemPath); a .cpp file may bring those
// namespaces in after its includes.
#pragma once

namespace zarv::engine {}
namespace zarv::platform {}
namespace zarv::tools {}
