/*
 * Finds where the junction's paths meet and checks the traffic-light programmes against those
 * meeting points. Paths with a stream kind are traced once as polylines in plan. Each pair of
 * colliding kinds whose boxes come close is searched for the first crossing along the first path's
 * traffic, or for a merge of their exits. TAnalysis builds every light's programme and the jumps,
 * gives each path the light its traffic obeys (its own, or one inherited upstream), then sorts
 * every conflict point into unprotected, green together or too short intergreen. Missing amber and
 * lights that never show green are listed last.
 */
#include "engine/objects/scenery/signal_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "engine/objects/scenery/light_programme.h"

namespace zarv::engine {
namespace {

// Arcs are followed in pieces of at most this angle.
constexpr double MaxPieceAngleDeg = 5.0;
// A path without a light looks this many paths back for the light its traffic passed.
constexpr int MaxStreamSteps = 16;
// Paths longer than this are not analysed (a file with an absurd length).
constexpr double MaxPathLength = 1.0e6;

// ---- Geometry in plan ----

struct TPlanPoint {
  // Plan coordinates are world x and z. Height (y) is kept separately in TPathTrace::Heights.
  double X = 0;
  double Z = 0;
};

double PlanDistance(TPlanPoint a, TPlanPoint b) {
  return std::hypot(a.X - b.X, a.Z - b.Z);
}

// A path followed as a polyline in plan; Distances[i] is the distance along the path
// (from its start in the file) of Points[i].
struct TPathTrace {
  // When Valid is false, Points, Distances and Heights are empty, which happens for paths without
  // a stream kind or with unusable geometry. Callers must check Valid before reading them.
  bool Valid = false;
  std::vector<TPlanPoint> Points;
  std::vector<double> Distances;
  std::vector<float> Heights;
  // The bounding box of all points, which BoxesMeet compares.
  double MinX = 0, MaxX = 0, MinZ = 0, MaxZ = 0;
};

bool Finite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A straight path (radius 0) is one piece. An arc's turn angle is length/radius in radians,
// converted to degrees and split into pieces of at most 5°. For example, length 31.4 and radius 20
// give about 89.95°, so ceil(17.99) = 18 pieces before the clamp to MaxPiecesPerPath.
int PieceCount(const TObjectPathInfo& path) {
  if (path.Radius == 0) return 1;
  const double turnDeg = std::fabs(path.Length / path.Radius) * 180.0 / 3.14159265358979323846;
  const double pieces = std::ceil(turnDeg / MaxPieceAngleDeg);
  return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(MaxPiecesPerPath)));
}

TPathTrace TracePath(const TObjectPathInfo& path) {
  TPathTrace trace;
  // An invalid trace is returned for non-finite, non-positive or over-long lengths, and for
  // non-finite radius, heading or start.
  if (!std::isfinite(path.Length) || !(path.Length > 0) || path.Length > MaxPathLength) return trace;
  if (!std::isfinite(path.Radius) || !std::isfinite(path.Heading) || !Finite(path.StartPos)) return trace;
  const int pieces = PieceCount(path);
  for (int i = 0; i <= pieces; ++i) {
    // There are pieces+1 samples, evenly spaced in distance: 3 pieces over length 30 give 0, 10,
    // 20 and 30.
    const float distance = path.Length * static_cast<float>(i) / static_cast<float>(pieces);
    const PathPose pose = EvaluatePath(path, distance);
    // One non-finite pose discards the whole trace, not just that point.
    if (!Finite(pose.Position)) return TPathTrace{};
    trace.Points.push_back({pose.Position.x, pose.Position.z});
    trace.Distances.push_back(distance);
    trace.Heights.push_back(pose.Position.y);
  }
  // Points holds pieces+1 ≥ 2 entries here, because PieceCount clamps to at least 1.
  trace.MinX = trace.MaxX = trace.Points[0].X;
  trace.MinZ = trace.MaxZ = trace.Points[0].Z;
  for (const TPlanPoint& p : trace.Points) {
    trace.MinX = std::min(trace.MinX, p.X);
    trace.MaxX = std::max(trace.MaxX, p.X);
    trace.MinZ = std::min(trace.MinZ, p.Z);
    trace.MaxZ = std::max(trace.MaxZ, p.Z);
  }
  trace.Valid = true;
  return trace;
}

// Whether the paths can meet: their boxes overlap, or lie close enough for ends to merge.
bool BoxesMeet(const TPathTrace& a, const TPathTrace& b) {
  // Boxes up to SharedEndDistance apart still count, because an end merge within that distance
  // needs no overlap.
  const double reach = SharedEndDistance;
  return a.MinX <= b.MaxX + reach && b.MinX <= a.MaxX + reach && a.MinZ <= b.MaxZ + reach &&
         b.MinZ <= a.MaxZ + reach;
}

bool Reverse(const TObjectPathInfo& path) {
  return path.PathDirection == 1;
}

// Distance from where the path's traffic enters it, for a distance from its file start.
double TravelDistance(const TObjectPathInfo& path, double fromStart) {
  // PathDirection 1 means traffic runs from the file end towards the start. On a 40 m path, a
  // point 10 m from the file start is 30 m along the travel.
  return Reverse(path) ? path.Length - fromStart : fromStart;
}

TPlanPoint TravelStart(const TObjectPathInfo& path, const TPathTrace& trace) {
  return Reverse(path) ? trace.Points.back() : trace.Points.front();
}

TPlanPoint TravelEnd(const TObjectPathInfo& path, const TPathTrace& trace) {
  return Reverse(path) ? trace.Points.front() : trace.Points.back();
}

// Checks both file ends whatever the direction; NearEntry checks only the end where traffic
// enters.
bool NearAnEnd(const TPathTrace& trace, TPlanPoint p) {
  return PlanDistance(trace.Points.front(), p) <= SharedEndDistance ||
         PlanDistance(trace.Points.back(), p) <= SharedEndDistance;
}

bool NearEntry(const TObjectPathInfo& path, const TPathTrace& trace, TPlanPoint p) {
  return PlanDistance(TravelStart(path, trace), p) <= SharedEndDistance;
}

// The 2D cross product. It is zero for parallel vectors.
double Cross(double ax, double az, double bx, double bz) {
  return ax * bz - az * bx;
}

struct TCrossing {
  TPlanPoint Point;
  double DistanceA = 0;  // from the file start
  double DistanceB = 0;
  float Height = 0;
};

// Where piece i of a crosses piece j of b, if they cross (parallel pieces never do: lanes
// side by side meet only where they merge).
std::optional<TCrossing> CrossPieces(const TPathTrace& a, size_t i, const TPathTrace& b, size_t j) {
  // Piece i runs from Points[i] to Points[i+1]. Callers keep i+1 below Points.size().
  const TPlanPoint p = a.Points[i], p2 = a.Points[i + 1];
  const TPlanPoint q = b.Points[j], q2 = b.Points[j + 1];
  // Pieces whose x or z extents do not overlap are rejected before any solving.
  if (std::max(p.X, p2.X) < std::min(q.X, q2.X) || std::max(q.X, q2.X) < std::min(p.X, p2.X)) return {};
  if (std::max(p.Z, p2.Z) < std::min(q.Z, q2.Z) || std::max(q.Z, q2.Z) < std::min(p.Z, p2.Z)) return {};
  const double rx = p2.X - p.X, rz = p2.Z - p.Z, sx = q2.X - q.X, sz = q2.Z - q.Z;
  const double denominator = Cross(rx, rz, sx, sz);
  const double scale = std::hypot(rx, rz) * std::hypot(sx, sz);
  // The parallel test is relative to the product of the piece lengths, so it does not depend on
  // piece size. A zero-length piece gives scale 0 and is rejected here.
  if (!(std::fabs(denominator) > 1e-9 * scale)) return {};
  // t is the fraction along piece i of a and u the fraction along piece j of b. The slack keeps
  // crossings exactly at sample points, which adjacent pieces may then both report; consider keeps
  // one.
  const double t = Cross(q.X - p.X, q.Z - p.Z, sx, sz) / denominator;
  const double u = Cross(q.X - p.X, q.Z - p.Z, rx, rz) / denominator;
  constexpr double slack = 1e-9;
  if (t < -slack || t > 1 + slack || u < -slack || u > 1 + slack) return {};
  TCrossing crossing;
  crossing.Point = {p.X + t * rx, p.Z + t * rz};
  // Distances are interpolated linearly: a piece from 10 to 20 with t = 0.25 gives 12.5. The
  // height comes from path a.
  crossing.DistanceA = a.Distances[i] + t * (a.Distances[i + 1] - a.Distances[i]);
  crossing.DistanceB = b.Distances[j] + u * (b.Distances[j + 1] - b.Distances[j]);
  crossing.Height = static_cast<float>(a.Heights[i] + t * (a.Heights[i + 1] - a.Heights[i]));
  return crossing;
}

// A path without a kind never collides, and two people streams never conflict. Every other pair
// does, rail with rail included.
bool KindsCollide(TStreamKind a, TStreamKind b) {
  if (a == TStreamKind::None || b == TStreamKind::None) return false;
  return !(a == TStreamKind::People && b == TStreamKind::People);
}

// The first crossing of the two paths along the first one's traffic, or their merge.
std::optional<TConflictPoint> FindConflictPoint(std::span<const TObjectPathInfo> paths,
                                                const std::vector<TPathTrace>& traces, size_t ia, size_t ib) {
  const TObjectPathInfo& a = paths[ia];
  const TObjectPathInfo& b = paths[ib];
  const TPathTrace& ta = traces[ia];
  const TPathTrace& tb = traces[ib];
  std::optional<TConflictPoint> best;
  // Converts file distances to travel distances and keeps the candidate that is earliest along a's
  // traffic.
  auto consider = [&](TPlanPoint point, float height, double alongA, double alongB, bool merge) {
    TConflictPoint candidate;
    candidate.First = ia;
    candidate.Second = ib;
    candidate.Position = Vector3f{static_cast<float>(point.X), height, static_cast<float>(point.Z)};
    candidate.FirstDistance = static_cast<float>(TravelDistance(a, alongA));
    candidate.SecondDistance = static_cast<float>(TravelDistance(b, alongB));
    candidate.Merge = merge;
    if (!best || candidate.FirstDistance < best->FirstDistance) best = candidate;
  };
  // Every piece of a is compared with every piece of b.
  for (size_t i = 0; i + 1 < ta.Points.size(); ++i) {
    for (size_t j = 0; j + 1 < tb.Points.size(); ++j) {
      const std::optional<TCrossing> crossing = CrossPieces(ta, i, tb, j);
      if (!crossing) continue;
      // Meeting where both have an end: a fork, a merge or one path continuing the other.
      if (NearAnEnd(ta, crossing->Point) && NearAnEnd(tb, crossing->Point)) continue;
      // A path that starts on the other leaves it there (a turn lane forking off a through
      // lane); it does not cross it.
      if (NearEntry(a, ta, crossing->Point) || NearEntry(b, tb, crossing->Point)) continue;
      consider(crossing->Point, crossing->Height, crossing->DistanceA, crossing->DistanceB, false);
    }
  }
  const bool endsMeet = PlanDistance(TravelEnd(a, ta), TravelEnd(b, tb)) <= SharedEndDistance;
  const bool startsApart = PlanDistance(TravelStart(a, ta), TravelStart(b, tb)) > SharedEndDistance;
  // Paths that share both their entry and their exit are not treated as merging.
  if (endsMeet && startsApart) {
    const float height = Reverse(a) ? ta.Heights.front() : ta.Heights.back();
    // Passing 0 for a reversed path and Length otherwise makes TravelDistance give the full length
    // either way. A merge therefore replaces a crossing only when none was found.
    consider(TravelEnd(a, ta), height, Reverse(a) ? 0.0 : a.Length, Reverse(b) ? 0.0 : b.Length, true);
  }
  return best;
}

// Every path that takes part, followed once; the others stay invalid.
std::vector<TPathTrace> TracePaths(std::span<const TObjectPathInfo> paths) {
  std::vector<TPathTrace> traces;
  traces.reserve(paths.size());
  for (const TObjectPathInfo& path : paths) {
    traces.push_back(StreamKindOf(path) != TStreamKind::None ? TracePath(path) : TPathTrace{});
  }
  return traces;
}

std::vector<TConflictPoint> FindConflictPoints(std::span<const TObjectPathInfo> paths,
                                               const std::vector<TPathTrace>& traces) {
  std::vector<TConflictPoint> points;
  // Each pair is visited once with a < b, so First is always the lower index and distances follow
  // path First's traffic.
  for (size_t a = 0; a < paths.size(); ++a) {
    if (!traces[a].Valid) continue;
    for (size_t b = a + 1; b < paths.size(); ++b) {
      if (!traces[b].Valid || !KindsCollide(StreamKindOf(paths[a]), StreamKindOf(paths[b]))) continue;
      if (!BoxesMeet(traces[a], traces[b])) continue;
      if (std::optional<TConflictPoint> point = FindConflictPoint(paths, traces, a, b))
        points.push_back(*point);
    }
  }
  return points;
}

// ---- Intergreen requirement ----

double ClearingSpeed(const TObjectPathInfo& path) {
  switch (StreamKindOf(path)) {
    case TStreamKind::People:
      return intergreen::PeopleClearingSpeed;
    case TStreamKind::Rail:
      return intergreen::RailClearingSpeed;
    default:
      break;
  }
  // The radius sign is ignored. Only a non-zero radius below TurnRadius counts as a turn.
  const bool turn = path.Radius != 0 && std::fabs(path.Radius) < intergreen::TurnRadius;
  return turn ? intergreen::VehicleTurnClearingSpeed : intergreen::VehicleClearingSpeed;
}

double EnteringSpeed(const TObjectPathInfo& path) {
  switch (StreamKindOf(path)) {
    case TStreamKind::People:
      return intergreen::PeopleEnteringSpeed;
    case TStreamKind::Rail:
      return intergreen::RailEnteringSpeed;
    default:
      return intergreen::VehicleEnteringSpeed;
  }
}

double PassingTime(const TObjectPathInfo& path) {
  switch (StreamKindOf(path)) {
    case TStreamKind::People:
      return intergreen::PeoplePassingTime;
    case TStreamKind::Rail:
      return intergreen::RailPassingTime;
    default:
      return intergreen::VehiclePassingTime;
  }
}

double StreamLength(const TObjectPathInfo& path) {
  switch (StreamKindOf(path)) {
    case TStreamKind::People:
      return intergreen::PeopleLength;
    case TStreamKind::Rail:
      return intergreen::TramLength;
    default:
      return intergreen::VehicleLength;
  }
}

// The requirement is passing time, plus (distance to the point + stream length) / clearing speed,
// minus entering distance / entering speed, floored at 0. For example, 3 s + (20 m + 6 m) / 10 m/s
// − 12 m / 6 m/s = 3.6 s.
double RequiredIntergreen(const TObjectPathInfo& clearing, double clearingDistance,
                          const TObjectPathInfo& entering, double enteringDistance) {
  const double required = PassingTime(clearing) +
                          (clearingDistance + StreamLength(clearing)) / ClearingSpeed(clearing) -
                          enteringDistance / EnteringSpeed(entering);
  return std::max(0.0, required);
}

int LightOf(const TObjectPathInfo& path, const TAmpelGroup& group) {
  const int light = path.TrafficLight;
  // A light index outside the group counts as no light: a path naming light 5 in a group of three
  // is unlit.
  return light >= 0 && static_cast<size_t>(light) < group.Lights.size() ? light : -1;
}

// ---- Analysis ----

class TAnalysis {
 public:
  // jumps_ is computed from length_, which works only because length_ is declared before jumps_.
  // Programmes are pushed in light order, so a programme's index equals its light index. traces_
  // must exist before FindStreams reads it.
  TAnalysis(std::span<const TObjectPathInfo> paths, const TAmpelGroup& group)
      : paths_(paths), group_(group), length_(ProgrammeLength(group)), jumps_(JumpsOf(group, length_)) {
    for (const TAmpel& light : group.Lights) programmes_.push_back(BuildProgramme(light, length_));
    traces_ = TracePaths(paths_);
    FindStreams();
  }

  // Conflict points must exist before AnalysePoint indexes them. plan_ is moved out;
  // AnalyseSignalPlan calls Run once, on a temporary.
  TSignalPlan Run() {
    plan_.ConflictPoints = FindConflictPoints(paths_, traces_);
    for (size_t p = 0; p < plan_.ConflictPoints.size(); ++p) AnalysePoint(p);
    FindMissingAmber();
    FindNeverGreen();
    return std::move(plan_);
  }

 private:
  void AnalysePoint(size_t index) {
    const TConflictPoint& point = plan_.ConflictPoints[index];
    // streams_ is indexed like paths_, and Light is -1 when the path has neither its own light nor
    // an inherited one.
    const int first = streams_[point.First].Light;
    const int second = streams_[point.Second].Light;
    const bool yield = PathsYield(paths_, point.First, point.Second);
    // Without a light on both paths, no timing can be checked. The point is reported as
    // unprotected unless one path yields to the other.
    if (first < 0 || second < 0) {
      if (!yield) plan_.Unprotected.push_back({index, first, second});
      return;
    }
    std::vector<TTimeWindow> windows = GreenTogether(programmes_[first], programmes_[second], length_);
    if (!windows.empty()) {
      TGreenTogether together{index, first, second, std::move(windows)};
      (yield ? plan_.PermittedWithYielding : plan_.Conflicts).push_back(std::move(together));
    }
    // Intergreen is checked only for pairs that do not yield and run on two different lights.
    if (yield || first == second) return;
    // Distances count from each stream's stop line. For an inherited light, the distance includes
    // the paths between that light and this path's entry.
    const double firstDistance = point.FirstDistance + streams_[point.First].LightDistance;
    const double secondDistance = point.SecondDistance + streams_[point.Second].LightDistance;
    // The check runs in both directions, since either stream may be the one clearing the point.
    CheckIntergreen(index, point.First, firstDistance, first, point.Second, secondDistance, second);
    CheckIntergreen(index, point.Second, secondDistance, second, point.First, firstDistance, first);
  }

  void CheckIntergreen(size_t point, size_t clearing, double clearingDistance, int clearingLight,
                       size_t entering, double enteringDistance, int enteringLight) {
    const TIntergreen& actual = IntergreenOf(clearingLight, enteringLight);
    if (!std::isfinite(actual.Actual)) return;
    const double required =
        RequiredIntergreen(paths_[clearing], clearingDistance, paths_[entering], enteringDistance);
    // Both values are rounded to tenths before comparing, so a shortfall smaller than the rounding
    // step is not reported.
    if (!(RoundToTenth(actual.Actual) < RoundToTenth(required))) return;
    plan_.Intergreen.push_back(
        {point, clearing, entering, clearingLight, enteringLight, required, actual.Actual, actual.GreenEnd});
  }

  // Results are cached per (clearing, entering) light pair. The returned reference points into a
  // std::map, whose elements stay in place when later pairs are inserted.
  const TIntergreen& IntergreenOf(int clearing, int entering) {
    const auto key = std::make_pair(clearing, entering);
    auto found = intergreens_.find(key);
    if (found != intergreens_.end()) return found->second;
    const TIntergreen value =
        ShortestIntergreen(programmes_[clearing], programmes_[entering], jumps_, length_);
    return intergreens_.emplace(key, value).first->second;
  }

  // Three cases are reported: a green span directly followed by a red one; the wrap from the last
  // span to the first; and a jump leaving green for red.
  void FindMissingAmber() {
    if (length_ <= 0) return;
    for (size_t l = 0; l < programmes_.size(); ++l) {
      const int light = static_cast<int>(l);
      const std::vector<TSpan>& spans = programmes_[l].Spans;
      for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i - 1].Show == TShow::Green && spans[i].Show == TShow::Red) {
          plan_.MissingAmber.push_back({light, spans[i].Start, -1, false});
        }
      }
      // The programme repeats, so a green last span before a red first span is a green-to-red
      // change at length_.
      if (spans.size() >= 2 && spans.back().Show == TShow::Green && spans.front().Show == TShow::Red) {
        plan_.MissingAmber.push_back({light, length_, -1, true});
      }
      for (const TJump& jump : jumps_) {
        if (programmes_[l].Before(jump.Time) == TShow::Green &&
            programmes_[l].At(jump.Target) == TShow::Red) {
          plan_.MissingAmber.push_back({light, jump.Time, static_cast<int>(jump.Mark), false});
        }
      }
    }
  }

  void FindNeverGreen() {
    // Paths are grouped by the light they name. A light no path uses is never reported.
    std::vector<std::vector<size_t>> users(programmes_.size());
    for (size_t p = 0; p < paths_.size(); ++p) {
      const int light = LightOf(paths_[p], group_);
      if (light >= 0) users[light].push_back(p);
    }
    for (size_t l = 0; l < programmes_.size(); ++l) {
      if (users[l].empty() || programmes_[l].EverGreen()) continue;
      plan_.NeverGreen.push_back({static_cast<int>(l), users[l], programmes_[l].Dark()});
    }
  }

  // The light a path's traffic obeys: its own, or for a path without one that continues
  // others (its entry joins their exit), the light of the first lit path before it, with
  // the length from that light's stop line to this path's entry.
  struct TStream {
    int Light = -1;
    double LightDistance = 0;
  };

  void FindStreams() {
    std::vector<TPlanPoint> entries(paths_.size()), exits(paths_.size());
    std::vector<bool> traced(paths_.size(), false);
    for (size_t p = 0; p < paths_.size(); ++p) {
      const TPathTrace& trace = traces_[p];
      if (!trace.Valid) continue;
      traced[p] = true;
      entries[p] = TravelStart(paths_[p], trace);
      exits[p] = TravelEnd(paths_[p], trace);
    }
    // Returns the first path, in index order, of the same kind whose exit lies within
    // PathJoinDistance of this path's entry.
    auto predecessor = [&](size_t path) -> std::optional<size_t> {
      for (size_t q = 0; q < paths_.size(); ++q) {
        if (q == path || !traced[q] || StreamKindOf(paths_[q]) != StreamKindOf(paths_[path])) continue;
        if (PlanDistance(exits[q], entries[path]) <= PathJoinDistance) return q;
      }
      return {};
    };
    streams_.resize(paths_.size());
    for (size_t p = 0; p < paths_.size(); ++p) {
      streams_[p].Light = LightOf(paths_[p], group_);
      // A path keeps its own light. An untraced path without a light also keeps -1, because it has
      // no entry to join.
      if (streams_[p].Light >= 0 || !traced[p]) continue;
      double distance = 0;
      size_t at = p;
      // The walk goes back at most MaxStreamSteps paths, which also stops loops, and adds each
      // predecessor's full length. Unlit p after unlit q (25 m) after lit r (40 m) gives r's light
      // at 65 m.
      for (int step = 0; step < MaxStreamSteps; ++step) {
        const std::optional<size_t> before = predecessor(at);
        if (!before) break;
        distance += paths_[*before].Length;
        const int light = LightOf(paths_[*before], group_);
        if (light >= 0) {
          streams_[p] = {light, distance};
          break;
        }
        at = *before;
      }
    }
  }

  // paths_ is a view and group_ a reference: both must outlive the analysis.
  std::span<const TObjectPathInfo> paths_;
  const TAmpelGroup& group_;
  std::vector<TPathTrace> traces_;
  std::vector<TStream> streams_;
  double length_;
  std::vector<TJump> jumps_;
  std::vector<TLightProgramme> programmes_;
  std::map<std::pair<int, int>, TIntergreen> intergreens_;
  TSignalPlan plan_;
};

}  // namespace

// Any PathType other than 0, 1 or 2 gives None. Such paths are neither traced nor checked for
// conflicts.
TStreamKind StreamKindOf(const TObjectPathInfo& path) {
  switch (path.PathType) {
    case 0:
      return TStreamKind::Vehicle;
    case 1:
      return TStreamKind::People;
    case 2:
      return TStreamKind::Rail;
    default:
      return TStreamKind::None;
  }
}

// True when either path lists the other in its blocked paths. The blocked entry's Mode is not
// consulted.
bool PathsYield(std::span<const TObjectPathInfo> paths, size_t a, size_t b) {
  auto names = [&](size_t from, size_t to) {
    return std::any_of(
        paths[from].BlockedPaths.begin(), paths[from].BlockedPaths.end(),
        [&](const TBlockedPath& blocked) { return blocked.PathNumber == static_cast<int32_t>(to); });
  };
  return names(a, b) || names(b, a);
}

TSignalPlan AnalyseSignalPlan(std::span<const TObjectPathInfo> paths, const TAmpelGroup& lights) {
  return TAnalysis(paths, lights).Run();
}

}  // namespace zarv::engine
