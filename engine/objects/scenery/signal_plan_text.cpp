// The signal plan in words: the findings the editor lists and the batch check prints.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/scenery/light_programme.h"
#include "engine/objects/scenery/signal_plan.h"

namespace zarv::engine {
namespace {

// Prints one double through a printf format into a 64-character buffer; snprintf stops at the
// buffer's end instead of writing past it.
std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Number(size_t value) {
  return std::to_string(value);
}

// Adds the light's name in quotes only when the index is inside group.Lights: light 2 named North
// gives `light 2 "North"`, while -1 (no light) or an index past the end gives just "light -1".
std::string LightText(const TAmpelGroup& group, int light) {
  std::string text = "light " + std::to_string(light);
  if (light >= 0 && static_cast<size_t>(light) < group.Lights.size())
    text += " \"" + group.Lights[light].Name + "\"";
  return text;
}

// Coordinates go through SecondsText, so they come out rounded to 0.1 m, like the times.
std::string PlaceText(const TConflictPoint& point) {
  // Plan coordinates as the file writes them: x, then the horizontal y.
  return std::string(point.Merge ? "merge" : "crossing") + " at x " + SecondsText(point.Position.x) + ", y " +
         SecondsText(point.Position.z);
}

// Joins the windows with commas: {0, 5} and {30, 35.04} give "from 0.0 s to 5.0 s, from 30.0 s to
// 35.0 s". An empty list gives an empty string.
std::string WindowsText(const std::vector<TTimeWindow>& windows) {
  std::string text;
  for (size_t i = 0; i < windows.size(); ++i) {
    if (i > 0) text += ", ";
    text += "from " + SecondsText(windows[i].Start) + " s to " + SecondsText(windows[i].End) + " s";
  }
  return text;
}

// Errors and information share this wording; yielding only switches the prefix. Path numbers come
// from the conflict point, light numbers from the record.
std::string GreenTogetherText(const TSignalPlan& plan, const TGreenTogether& together,
                              const TAmpelGroup& group, bool yielding) {
  const TConflictPoint& point = plan.ConflictPoints[together.Point];
  std::string text = std::string(yielding ? "permitted with yielding: " : "conflict: ") + "paths " +
                     Number(point.First) + " (" + LightText(group, together.FirstLight) + ") and " +
                     Number(point.Second) + " (" + LightText(group, together.SecondLight) +
                     ") are green together " + WindowsText(together.Windows) + ", " + PlaceText(point);
  return text;
}

// The later test wins. With only FirstLight set, the text names path Second as having no light;
// with only SecondLight set, it names path First; with both at -1 it keeps "neither has a light".
std::string UnprotectedText(const TSignalPlan& plan, const TUnprotectedConflict& unprotected) {
  const TConflictPoint& point = plan.ConflictPoints[unprotected.Point];
  std::string lights = "neither has a light";
  if (unprotected.FirstLight >= 0) lights = "path " + Number(point.Second) + " has no light";
  if (unprotected.SecondLight >= 0) lights = "path " + Number(point.First) + " has no light";
  return "unprotected: paths " + Number(point.First) + " and " + Number(point.Second) + " meet (" +
         PlaceText(point) + "), " + lights + " and neither yields to the other";
}

std::string IntergreenText(const TIntergreenShortfall& shortfall, const TAmpelGroup& group) {
  return "intergreen: from path " + Number(shortfall.ClearingPath) + " (" +
         LightText(group, shortfall.ClearingLight) + ") to path " + Number(shortfall.EnteringPath) + " (" +
         LightText(group, shortfall.EnteringLight) + ") needs " + SecondsText(shortfall.Required) +
         " s, has " + SecondsText(shortfall.Actual) + " s after the green ending at " +
         SecondsText(shortfall.GreenEnd) + " s";
}

// AtWrap is tested first, so a change at the programme's restart is worded that way even when a
// jump mark is recorded. Otherwise a jump mark is named if there is one, else just the time.
std::string MissingAmberText(const TMissingAmber& missing, const TAmpelGroup& group) {
  std::string text =
      "missing amber: " + LightText(group, missing.Light) + " goes from green straight to red ";
  if (missing.AtWrap) return text + "where the programme starts again (" + SecondsText(missing.Time) + " s)";
  if (missing.JumpMark >= 0) {
    return text + "on the jump of mark " + std::to_string(missing.JumpMark) + " at " +
           SecondsText(missing.Time) + " s";
  }
  return text + "at " + SecondsText(missing.Time) + " s";
}

// The singular is used only for exactly one path; an empty list gives "paths " with no numbers.
std::string PathsText(const std::vector<size_t>& paths) {
  std::string text = paths.size() == 1 ? "path " : "paths ";
  for (size_t i = 0; i < paths.size(); ++i) text += (i > 0 ? ", " : "") + Number(paths[i]);
  return text;
}

std::string NeverGreenText(const TNeverGreen& never, const TAmpelGroup& group) {
  if (never.Dark) {
    return "never green: " + LightText(group, never.Light) + " is off for the whole programme, so " +
           PathsText(never.Paths) + " on it have no signal";
  }
  return "never green: " + LightText(group, never.Light) + " has no green phase, used by " +
         PathsText(never.Paths);
}

}  // namespace

// RoundToTenth can leave a negative zero: -0.04 becomes -0.0. That compares equal to 0, so it is
// replaced by a plain 0.0 before printing.
std::string SecondsText(double seconds) {
  const double rounded = RoundToTenth(seconds);
  return Format("%.1f", rounded == 0 ? 0.0 : rounded);  // never "-0.0"
}

// Findings follow the plan's lists in a fixed order. Each carries the light and programme time to
// make current, and its conflict point where the finding has one.
std::vector<TSignalFinding> SignalPlanFindings(const TSignalPlan& plan, const TAmpelGroup& lights) {
  std::vector<TSignalFinding> findings;
  for (const TGreenTogether& conflict : plan.Conflicts) {
    // Takes the start of the first window, so each conflict record is expected to hold at least
    // one window; front() on an empty vector is undefined.
    findings.push_back({TFindingSeverity::Error, GreenTogetherText(plan, conflict, lights, false),
                        conflict.FirstLight, conflict.Windows.front().Start,
                        static_cast<int>(conflict.Point)});
  }
  for (const TUnprotectedConflict& unprotected : plan.Unprotected) {
    // An unprotected conflict has no light of its own to show, since at least one path lacks a
    // light, so it gets light -1 and time 0.
    findings.push_back({TFindingSeverity::Warning, UnprotectedText(plan, unprotected), -1, 0,
                        static_cast<int>(unprotected.Point)});
  }
  // For GreenEnd 27.0 this gives 26.999; the max keeps a green ending at 0 from giving a negative
  // time.
  for (const TIntergreenShortfall& shortfall : plan.Intergreen) {
    // Just before the green ends: the green phase is the one to look at.
    findings.push_back({TFindingSeverity::Warning, IntergreenText(shortfall, lights), shortfall.ClearingLight,
                        std::max(0.0, shortfall.GreenEnd - 1e-3), static_cast<int>(shortfall.Point)});
  }
  for (const TMissingAmber& missing : plan.MissingAmber) {
    // The phase before the change is the green one.
    findings.push_back({TFindingSeverity::Warning, MissingAmberText(missing, lights), missing.Light,
                        std::max(0.0, missing.Time - 1e-3), -1});
  }
  for (const TNeverGreen& never : plan.NeverGreen) {
    findings.push_back({TFindingSeverity::Warning, NeverGreenText(never, lights), never.Light, 0, -1});
  }
  for (const TGreenTogether& permitted : plan.PermittedWithYielding) {
    findings.push_back({TFindingSeverity::Information, GreenTogetherText(plan, permitted, lights, true),
                        permitted.FirstLight, permitted.Windows.front().Start,
                        static_cast<int>(permitted.Point)});
  }
  return findings;
}

// Conflicts are searched before intergreen shortfalls, so a point in both is an Error. A point in
// neither, including one that is only unprotected, is Information.
TFindingSeverity ConflictPointSeverity(const TSignalPlan& plan, size_t point) {
  for (const TGreenTogether& conflict : plan.Conflicts) {
    if (conflict.Point == point) return TFindingSeverity::Error;
  }
  for (const TIntergreenShortfall& shortfall : plan.Intergreen) {
    if (shortfall.Point == point) return TFindingSeverity::Warning;
  }
  return TFindingSeverity::Information;
}

// Keeps, in plan order, each point where the path is either side, with the distance along this
// path. A point {First 2, Second 4, FirstDistance 12.5, SecondDistance 3} gives path 2 "with path
// 4 at 12.5 m (crossing)" and path 4 "with path 2 at 3.0 m (crossing)".
std::vector<std::string> PathConflictPointTexts(const TSignalPlan& plan, size_t path) {
  std::vector<std::string> texts;
  for (const TConflictPoint& point : plan.ConflictPoints) {
    if (point.First != path && point.Second != path) continue;
    const bool first = point.First == path;
    const size_t other = first ? point.Second : point.First;
    const float distance = first ? point.FirstDistance : point.SecondDistance;
    texts.push_back("with path " + Number(other) + " at " + SecondsText(distance) + " m (" +
                    (point.Merge ? "merge" : "crossing") + ")");
  }
  return texts;
}

}  // namespace zarv::engine
