// What a loaded object holds that cannot be what its author meant, though the object loads
// and works: a file without a single keyword of a scenery object, paths and marks that name
// a traffic light the object does not have, and traffic lights whose phases run past the
// end of their programme. The window's status line and the batch check both show these.
#pragma once

#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// Phases may add up to this much more than the period before they count as running past
// it: durations are written with one decimal and their float sum is not exact.
constexpr float PhaseOverrunTolerance = 0.001f;

constexpr const char* NoObjectKeywordText =
    "no keyword of a scenery object was found: the file is read as an empty object";

// Every warning, in the order: keywords, paths, marks, phases.
std::vector<std::string> ObjectWarnings(const engine::TComplMapObj& object);

// What the status line adds after the object's name: "" without warnings, else
// " - warning: <text>" or " - 3 warnings: <text>; <text>; <text>".
std::string WarningsStatusText(const std::vector<std::string>& warnings);

}  // namespace zarv::tools::objedit
