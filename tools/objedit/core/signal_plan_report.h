// The "traffic-light programme" part of --check: the junction safety findings of one
// object, as lines of the readable report and as the "signal_plan" member of its JSON.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/signal_plan.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::objedit {

// How many findings would make a strict check fail.
struct TSignalPlanCounts {
  size_t Errors = 0;
  size_t Warnings = 0;
  size_t Total() const { return Errors + Warnings; }
};

TSignalPlanCounts SignalPlanCounts(const engine::TSignalPlan& plan);

// "  traffic-light programme: 4 conflict points, 1 error, 2 warnings" and one indented
// line per finding.
void PrintSignalPlanSection(const engine::TSignalPlan& plan, const engine::TAmpelGroup& lights,
                            std::ostream& out);

// Paths and lights by number, times in seconds (intergreen times to 0.1 s), points in
// object coordinates as the paths' starts are given.
nlohmann::json SignalPlanJson(const engine::TSignalPlan& plan);

}  // namespace zarv::tools::objedit
