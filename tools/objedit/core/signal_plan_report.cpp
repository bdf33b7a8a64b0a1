/*
 * Turns an analysed signal plan into the two forms the check reports: indented text lines and a
 * JSON object. PrintSignalPlanSection writes a header with the conflict point, error and warning
 * counts, then one line per finding from SignalPlanFindings, its text passed through
 * Win1252ToUtf8. SignalPlanJson gives each list of the plan its own member, built by the helpers
 * below. Entries name paths, lights and conflict points by index, and a "conflict_point" number is
 * a position in the "conflict_points" array.
 */
#include "tools/objedit/core/signal_plan_report.h"

#include <cmath>
#include <string>

#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

using nlohmann::json;

// Widened to double so the JSON holds the same numbers however Vector3f stores them.
json Point(const Vector3f& v) {
  return json::array({static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
}

// One decimal: 2.349 becomes round(23.49) / 10 = 2.3. A small negative such as -0.04 rounds to
// -0.0, and the comparison turns that into 0.0 so the JSON shows 0 rather than -0.
double Tenth(double seconds) {
  const double rounded = std::round(seconds * 10.0) / 10.0;
  return rounded == 0 ? 0.0 : rounded;
}

// Two path numbers as a two-element array, in the order given.
json Pair(size_t a, size_t b) {
  return json::array({a, b});
}

// The same shape for two light numbers.
json LightsJson(int a, int b) {
  return json::array({a, b});
}

// One entry per conflict point in plan order, so an entry's index here is the "conflict_point"
// value the other lists use.
json ConflictPointsJson(const TSignalPlan& plan) {
  json points = json::array();
  for (const TConflictPoint& point : plan.ConflictPoints) {
    points.push_back({{"paths", Pair(point.First, point.Second)},
                      {"point", Point(point.Position)},
                      {"distances", json::array({static_cast<double>(point.FirstDistance),
                                                 static_cast<double>(point.SecondDistance)})},
                      {"kind", point.Merge ? "merge" : "crossing"}});
  }
  return points;
}

// Serves both plan.Conflicts and plan.PermittedWithYielding. The paths come from the referenced
// conflict point, whose index must lie inside plan.ConflictPoints because operator[] does not
// check it. Window times are written unrounded as [start, end] pairs.
json GreenTogetherJson(const TSignalPlan& plan, const std::vector<TGreenTogether>& list) {
  json entries = json::array();
  for (const TGreenTogether& together : list) {
    const TConflictPoint& point = plan.ConflictPoints[together.Point];
    json windows = json::array();
    for (const TTimeWindow& window : together.Windows)
      windows.push_back(json::array({window.Start, window.End}));
    entries.push_back({{"paths", Pair(point.First, point.Second)},
                       {"lights", LightsJson(together.FirstLight, together.SecondLight)},
                       {"conflict_point", together.Point},
                       {"windows", windows}});
  }
  return entries;
}

// Like the green-together entries, minus the time windows; the paths again come from the
// referenced conflict point.
json UnprotectedJson(const TSignalPlan& plan) {
  json entries = json::array();
  for (const TUnprotectedConflict& unprotected : plan.Unprotected) {
    const TConflictPoint& point = plan.ConflictPoints[unprotected.Point];
    entries.push_back({{"paths", Pair(point.First, point.Second)},
                       {"lights", LightsJson(unprotected.FirstLight, unprotected.SecondLight)},
                       {"conflict_point", unprotected.Point}});
  }
  return entries;
}

// Unlike the lists above, the paths come from the shortfall itself, clearing path first and
// entering path second. Required and actual times go through Tenth, so 3.04 s is written as 3.0.
json IntergreenJson(const TSignalPlan& plan) {
  json entries = json::array();
  for (const TIntergreenShortfall& shortfall : plan.Intergreen) {
    entries.push_back({{"paths", Pair(shortfall.ClearingPath, shortfall.EnteringPath)},
                       {"lights", LightsJson(shortfall.ClearingLight, shortfall.EnteringLight)},
                       {"conflict_point", shortfall.Point},
                       {"required", Tenth(shortfall.Required)},
                       {"actual", Tenth(shortfall.Actual)},
                       {"green_end", shortfall.GreenEnd}});
  }
  return entries;
}

json MissingAmberJson(const TSignalPlan& plan) {
  json entries = json::array();
  for (const TMissingAmber& missing : plan.MissingAmber) {
    // A negative JumpMark is written as JSON null, so readers can tell "no mark" from mark 0.
    entries.push_back({{"light", missing.Light},
                       {"time", missing.Time},
                       {"jump_mark", missing.JumpMark >= 0 ? json(missing.JumpMark) : json(nullptr)},
                       {"wrap", missing.AtWrap}});
  }
  return entries;
}

json NeverGreenJson(const TSignalPlan& plan) {
  json entries = json::array();
  for (const TNeverGreen& never : plan.NeverGreen) {
    // The plan's Dark flag is written under the key "off".
    entries.push_back({{"light", never.Light}, {"paths", never.Paths}, {"off", never.Dark}});
  }
  return entries;
}

// Any severity other than error or warning reads "info".
const char* SeverityWord(TFindingSeverity severity) {
  switch (severity) {
    case TFindingSeverity::Error:
      return "error";
    case TFindingSeverity::Warning:
      return "warning";
    default:
      return "info";
  }
}

// Counted(1, "error", "errors") gives "1 error"; zero and anything above one take the plural, as
// in "0 errors".
std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

TSignalPlanCounts SignalPlanCounts(const TSignalPlan& plan) {
  return {plan.ErrorCount(), plan.WarningCount()};
}

void PrintSignalPlanSection(const TSignalPlan& plan, const TAmpelGroup& lights, std::ostream& out) {
  const TSignalPlanCounts counts = SignalPlanCounts(plan);
  out << "  traffic-light programme: "
      << Counted(plan.ConflictPoints.size(), "conflict point", "conflict points") << ", "
      << Counted(counts.Errors, "error", "errors") << ", " << Counted(counts.Warnings, "warning", "warnings")
      << "\n";
  // The findings are worked out afresh from the plan and lights on every call; nothing is kept
  // between calls.
  for (const TSignalFinding& finding : SignalPlanFindings(plan, lights)) {
    out << "    " << SeverityWord(finding.Severity) << ": " << Win1252ToUtf8(finding.Text) << "\n";
  }
}

// Member order follows the initializer list, though nlohmann::json sorts object keys when it dumps
// them.
json SignalPlanJson(const TSignalPlan& plan) {
  return {{"conflict_points", ConflictPointsJson(plan)},
          {"conflicts", GreenTogetherJson(plan, plan.Conflicts)},
          {"unprotected", UnprotectedJson(plan)},
          {"permitted_with_yielding", GreenTogetherJson(plan, plan.PermittedWithYielding)},
          {"intergreen", IntergreenJson(plan)},
          {"missing_amber", MissingAmberJson(plan)},
          {"never_green", NeverGreenJson(plan)}};
}

}  // namespace zarv::tools::objedit
