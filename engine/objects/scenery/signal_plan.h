// Junction safety: where the object's crossing paths meet, and whether its traffic-light
// programme keeps the streams on them apart. Finds the conflict points of paths that can
// collide, the times two conflicting streams are green together, conflicting paths that
// nothing separates, intergreen times too short for one stream to clear the conflict point
// before the other arrives, lights going from green to red without amber, and lights that
// never show green.
//
// Paths are followed as EvaluatePath draws them, in plan (heights ignored). Traffic on a
// reverse path (PathDirection 1) runs from its end to its start; distances along a path
// are counted from where its traffic enters it. A path without a light of its own that
// continues another (its entry joins the other's exit) carries the traffic that passed the
// other's light: it obeys that light, and the intergreen time counts from that light.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/object_paths.h"

namespace zarv::engine {

// What uses a path: road vehicles (type 0), people (type 1), trains and trams (type 2).
// Paths of any other type take no part in the analysis.
enum class TStreamKind { Vehicle, People, Rail, None };
TStreamKind StreamKindOf(const TObjectPathInfo& path);

// Guideline values of signal planning for the intergreen time, all in one place.
namespace intergreen {
constexpr double VehicleClearingSpeed = 10.0;     // m/s, straight on
constexpr double VehicleTurnClearingSpeed = 7.0;  // m/s, on a path with a radius under TurnRadius
constexpr double TurnRadius = 30.0;               // m
constexpr double PeopleClearingSpeed = 1.2;       // m/s
constexpr double RailClearingSpeed = 7.0;         // m/s
constexpr double VehicleEnteringSpeed = 11.1;     // m/s
constexpr double PeopleEnteringSpeed = 1.5;       // m/s
constexpr double RailEnteringSpeed = 7.0;         // m/s
constexpr double VehiclePassingTime = 3.0;        // s, the green end passed through on amber
constexpr double RailPassingTime = 3.0;           // s
constexpr double PeoplePassingTime = 0.0;         // s
constexpr double VehicleLength = 6.0;             // m
constexpr double TramLength = 30.0;               // m
constexpr double PeopleLength = 0.0;              // m
}  // namespace intergreen

// Two path ends closer than this (in plan) are one point: a fork when two paths leave it,
// a merge when two paths arrive at it from different starts.
constexpr float SharedEndDistance = 0.5f;

// Where two paths that can collide meet: their centre lines cross, or they merge.
struct TConflictPoint {
  size_t First = 0;  // the lower path number
  size_t Second = 0;
  Vector3f Position;         // object space, the height of the first path there
  float FirstDistance = 0;   // metres along the first path from where its traffic enters
  float SecondDistance = 0;  // the same along the second path
  bool Merge = false;
};

struct TTimeWindow {
  double Start = 0;  // seconds of the programme
  double End = 0;
};

// Two conflicting paths, each with a light, green at the same time.
struct TGreenTogether {
  size_t Point = 0;  // into ConflictPoints
  int FirstLight = -1;
  int SecondLight = -1;
  std::vector<TTimeWindow> Windows;
};

// Two conflicting paths, at least one without a light, neither yielding to the other.
struct TUnprotectedConflict {
  size_t Point = 0;
  int FirstLight = -1;  // -1: the path has no light
  int SecondLight = -1;
};

// The time from the clearing stream's green end to the entering stream's green start is
// shorter than the two need to pass the conflict point one after the other.
struct TIntergreenShortfall {
  size_t Point = 0;
  size_t ClearingPath = 0;
  size_t EnteringPath = 0;
  int ClearingLight = -1;
  int EnteringLight = -1;
  double Required = 0;  // seconds
  double Actual = 0;    // seconds, the shortest over the programme
  double GreenEnd = 0;  // programme time of the clearing green's end with that shortest time
};

// A light that goes from green straight to red.
struct TMissingAmber {
  int Light = -1;
  double Time = 0;    // programme time of the change (the period's end for the wrap)
  int JumpMark = -1;  // the mark whose jump makes the change, -1 for a phase change
  bool AtWrap = false;
};

// A light that paths use but that never shows green; Dark when it shows nothing at all
// (no phases, or off throughout), which leaves the paths on it without any signal.
struct TNeverGreen {
  int Light = -1;
  std::vector<size_t> Paths;
  bool Dark = false;
};

struct TSignalPlan {
  std::vector<TConflictPoint> ConflictPoints;
  std::vector<TGreenTogether> Conflicts;              // errors
  std::vector<TGreenTogether> PermittedWithYielding;  // information
  std::vector<TUnprotectedConflict> Unprotected;      // warnings
  std::vector<TIntergreenShortfall> Intergreen;       // warnings
  std::vector<TMissingAmber> MissingAmber;            // warnings
  std::vector<TNeverGreen> NeverGreen;                // warnings
  size_t ErrorCount() const { return Conflicts.size(); }
  size_t WarningCount() const {
    return Unprotected.size() + Intergreen.size() + MissingAmber.size() + NeverGreen.size();
  }
};

// Work is bounded whatever the input: arcs are followed in at most this many pieces, and at
// most this many marks take part.
constexpr int MaxPiecesPerPath = 64;
constexpr size_t MaxAnalysedMarks = 256;

TSignalPlan AnalyseSignalPlan(std::span<const TObjectPathInfo> paths, const TAmpelGroup& lights);

// Whether either path names the other among its blocked paths.
bool PathsYield(std::span<const TObjectPathInfo> paths, size_t a, size_t b);

// One finding as a line of text, with the light and programme time it concerns (for
// making them current) and its conflict point, -1 where there is none.
enum class TFindingSeverity { Error, Warning, Information };
struct TSignalFinding {
  TFindingSeverity Severity = TFindingSeverity::Warning;
  std::string Text;
  int Light = -1;
  double Time = 0;
  int ConflictPoint = -1;
};

// Every finding, errors first, then warnings, then information.
std::vector<TSignalFinding> SignalPlanFindings(const TSignalPlan& plan, const TAmpelGroup& lights);

// How a conflict point is marked: Error where the programme lets both streams go at once,
// Warning where an intergreen time is too short, Information otherwise.
TFindingSeverity ConflictPointSeverity(const TSignalPlan& plan, size_t point);

// The conflict points of one path as lines of text: "with path 4 at 12.5 m (crossing)".
std::vector<std::string> PathConflictPointTexts(const TSignalPlan& plan, size_t path);

// A number (seconds, metres) rounded to 0.1 as text, "3.8", never "-0.0".
std::string SecondsText(double seconds);

}  // namespace zarv::engine
