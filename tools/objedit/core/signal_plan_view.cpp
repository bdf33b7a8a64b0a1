/*
 * Links the signal-plan analysis to the editor's view. TSignalPlanCache reruns AnalyseSignalPlan
 * only when the object or the document revision changes. ShowConflictPoints turns the plan's
 * conflict points into overlay lines coloured by the severity of each point. ConflictTimes merges
 * the conflict windows into one timeline. PhaseAt maps a programme time to a light's phase, which
 * ShowFinding uses to make that light and phase current.
 */
#include "tools/objedit/core/signal_plan_view.h"

#include <algorithm>
#include <cmath>

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

Vector3f Shifted(Vector3f v, float dx, float dy, float dz) {
  return Vector3f{v.x + dx, v.y + dy, v.z + dz};
}

}  // namespace

// Recomputes only when nothing is cached yet or the object pointer or revision differs; a null
// object yields an empty plan. The reference returned points at the cached member, so a later
// recomputing Get changes what it shows.
const TSignalPlan& TSignalPlanCache::Get(const TComplMapObj* object, uint64_t revision) {
  if (valid_ && object == object_ && revision == revision_) return plan_;
  plan_ = object ? AnalyseSignalPlan(object->CrossingPaths, object->TrafficLights) : TSignalPlan{};
  object_ = object;
  revision_ = revision;
  valid_ = true;
  ++computations_;
  return plan_;
}

D3DCOLOR ConflictMarkColor(TFindingSeverity severity) {
  switch (severity) {
    case TFindingSeverity::Error:
      return ConflictMarkRed;
    case TFindingSeverity::Warning:
      return ConflictMarkAmber;
    default:
      return ConflictMarkGrey;
  }
}

void ShowConflictPoints(const TSignalPlan& plan, TEditorOverlay& overlay) {
  // Cleared first so the marks of an earlier plan do not stay on screen; each point then adds
  // exactly three lines.
  overlay.ConflictMarks.clear();
  const float a = ConflictMarkArm;
  for (size_t p = 0; p < plan.ConflictPoints.size(); ++p) {
    const D3DCOLOR color = ConflictMarkColor(ConflictPointSeverity(plan, p));
    const Vector3f at = Shifted(plan.ConflictPoints[p].Position, 0, ConflictMarkLift, 0);
    overlay.ConflictMarks.push_back({Shifted(at, -a, 0, -a), Shifted(at, a, 0, a), color});
    overlay.ConflictMarks.push_back({Shifted(at, -a, 0, a), Shifted(at, a, 0, -a), color});
    overlay.ConflictMarks.push_back({at, Shifted(at, 0, ConflictMarkPostHeight, 0), color});
  }
}

std::vector<TTimeWindow> ConflictTimes(const TSignalPlan& plan) {
  std::vector<TTimeWindow> windows;
  for (const TGreenTogether& conflict : plan.Conflicts) {
    windows.insert(windows.end(), conflict.Windows.begin(), conflict.Windows.end());
  }
  // Sorting by start lets one pass merge. For example [5,8], [2,4], [4,6] sort to [2,4], [4,6],
  // [5,8]. Since 4 <= 4, the first two join into [2,6]; since 5 <= 6, the third extends it to
  // [2,8]. Windows that only touch are joined.
  std::sort(windows.begin(), windows.end(),
            [](const TTimeWindow& x, const TTimeWindow& y) { return x.Start < y.Start; });
  std::vector<TTimeWindow> joined;
  for (const TTimeWindow& window : windows) {
    if (!joined.empty() && window.Start <= joined.back().End) {
      joined.back().End = std::max(joined.back().End, window.End);
    } else {
      joined.push_back(window);
    }
  }
  return joined;
}

int PhaseAt(const TAmpel& light, double time) {
  if (light.Phases.empty()) return -1;
  double start = 0;
  for (size_t i = 0; i + 1 < light.Phases.size(); ++i) {
    const float duration = light.Phases[i].Duration;
    // Phase ends add up, with non-finite or negative durations counted as zero. For durations 10,
    // 5, 20: time 12 gives phase 1, time exactly 10 gives phase 1, and time 30 falls through to
    // the last phase, 2.
    start += std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    if (time < start) return static_cast<int>(i);
  }
  return static_cast<int>(light.Phases.size()) - 1;
}

bool ShowFinding(const TSignalFinding& finding, const TAmpelGroup& group, TLightPositions& positions) {
  // Checked before indexing, because Light may be negative or beyond the group's lights.
  if (finding.Light < 0 || static_cast<size_t>(finding.Light) >= group.Lights.size()) return false;
  positions.Light = finding.Light;
  // PhaseAt gives -1 for a light without phases; the max makes that phase 0.
  positions.Phase = std::max(0, PhaseAt(group.Lights[finding.Light], finding.Time));
  return true;
}

}  // namespace zarv::tools::objedit
