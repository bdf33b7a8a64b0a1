#include "engine/objects/scenery/signal_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace zarv::engine {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Arcs are followed in pieces of at most this angle.
constexpr double MaxPieceAngleDeg = 5.0;
// Programmes longer than this are taken as this long: no junction runs a day-long cycle,
// and it keeps every time finite.
constexpr double MaxProgrammeLength = 1.0e6;
// A path without a light looks this many paths back for the light its traffic passed.
constexpr int MaxStreamSteps = 16;
// Paths longer than this are not analysed (a file with an absurd length).
constexpr double MaxPathLength = 1.0e6;

// ---- Geometry in plan ----

struct TPlanPoint {
  double X = 0;
  double Z = 0;
};

double PlanDistance(TPlanPoint a, TPlanPoint b) {
  return std::hypot(a.X - b.X, a.Z - b.Z);
}

// A path followed as a polyline in plan; Distances[i] is the distance along the path
// (from its start in the file) of Points[i].
struct TPathTrace {
  bool Valid = false;
  std::vector<TPlanPoint> Points;
  std::vector<double> Distances;
  std::vector<float> Heights;
  double MinX = 0, MaxX = 0, MinZ = 0, MaxZ = 0;
};

bool Finite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int PieceCount(const TObjectPathInfo& path) {
  if (path.Radius == 0) return 1;
  const double turnDeg = std::fabs(path.Length / path.Radius) * 180.0 / 3.14159265358979323846;
  const double pieces = std::ceil(turnDeg / MaxPieceAngleDeg);
  return static_cast<int>(std::clamp(pieces, 1.0, static_cast<double>(MaxPiecesPerPath)));
}

TPathTrace TracePath(const TObjectPathInfo& path) {
  TPathTrace trace;
  if (!std::isfinite(path.Length) || !(path.Length > 0) || path.Length > MaxPathLength) return trace;
  if (!std::isfinite(path.Radius) || !std::isfinite(path.Heading) || !Finite(path.StartPos)) return trace;
  const int pieces = PieceCount(path);
  for (int i = 0; i <= pieces; ++i) {
    const float distance = path.Length * static_cast<float>(i) / static_cast<float>(pieces);
    const PathPose pose = EvaluatePath(path, distance);
    if (!Finite(pose.Position)) return TPathTrace{};
    trace.Points.push_back({pose.Position.x, pose.Position.z});
    trace.Distances.push_back(distance);
    trace.Heights.push_back(pose.Position.y);
  }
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
  const double reach = SharedEndDistance;
  return a.MinX <= b.MaxX + reach && b.MinX <= a.MaxX + reach && a.MinZ <= b.MaxZ + reach &&
         b.MinZ <= a.MaxZ + reach;
}

bool Reverse(const TObjectPathInfo& path) {
  return path.PathDirection == 1;
}

// Distance from where the path's traffic enters it, for a distance from its file start.
double TravelDistance(const TObjectPathInfo& path, double fromStart) {
  return Reverse(path) ? path.Length - fromStart : fromStart;
}

TPlanPoint TravelStart(const TObjectPathInfo& path, const TPathTrace& trace) {
  return Reverse(path) ? trace.Points.back() : trace.Points.front();
}

TPlanPoint TravelEnd(const TObjectPathInfo& path, const TPathTrace& trace) {
  return Reverse(path) ? trace.Points.front() : trace.Points.back();
}

bool NearAnEnd(const TPathTrace& trace, TPlanPoint p) {
  return PlanDistance(trace.Points.front(), p) <= SharedEndDistance ||
         PlanDistance(trace.Points.back(), p) <= SharedEndDistance;
}

bool NearEntry(const TObjectPathInfo& path, const TPathTrace& trace, TPlanPoint p) {
  return PlanDistance(TravelStart(path, trace), p) <= SharedEndDistance;
}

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
  const TPlanPoint p = a.Points[i], p2 = a.Points[i + 1];
  const TPlanPoint q = b.Points[j], q2 = b.Points[j + 1];
  if (std::max(p.X, p2.X) < std::min(q.X, q2.X) || std::max(q.X, q2.X) < std::min(p.X, p2.X)) return {};
  if (std::max(p.Z, p2.Z) < std::min(q.Z, q2.Z) || std::max(q.Z, q2.Z) < std::min(p.Z, p2.Z)) return {};
  const double rx = p2.X - p.X, rz = p2.Z - p.Z, sx = q2.X - q.X, sz = q2.Z - q.Z;
  const double denominator = Cross(rx, rz, sx, sz);
  const double scale = std::hypot(rx, rz) * std::hypot(sx, sz);
  if (!(std::fabs(denominator) > 1e-9 * scale)) return {};
  const double t = Cross(q.X - p.X, q.Z - p.Z, sx, sz) / denominator;
  const double u = Cross(q.X - p.X, q.Z - p.Z, rx, rz) / denominator;
  constexpr double slack = 1e-9;
  if (t < -slack || t > 1 + slack || u < -slack || u > 1 + slack) return {};
  TCrossing crossing;
  crossing.Point = {p.X + t * rx, p.Z + t * rz};
  crossing.DistanceA = a.Distances[i] + t * (a.Distances[i + 1] - a.Distances[i]);
  crossing.DistanceB = b.Distances[j] + u * (b.Distances[j + 1] - b.Distances[j]);
  crossing.Height = static_cast<float>(a.Heights[i] + t * (a.Heights[i + 1] - a.Heights[i]));
  return crossing;
}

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
  if (endsMeet && startsApart) {
    const float height = Reverse(a) ? ta.Heights.front() : ta.Heights.back();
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

// ---- The programme ----

enum class TShow { Red, RedAmber, Green, Amber, Off };

TShow ShowOfState(int state) {
  if (state >= 0 && state <= 2) return TShow::Red;
  if (state >= 3 && state <= 5) return TShow::RedAmber;
  if (state >= 6 && state <= 8) return TShow::Green;
  if (state >= 9 && state <= 11) return TShow::Amber;
  return TShow::Off;
}

struct TSpan {
  double Start = 0;
  double End = 0;
  TShow Show = TShow::Off;
};

// One light over the programme: spans covering 0 ... length without gaps, neighbours
// showing different things. A programme of length 0 does not run: one span [0, 0].
struct TLightProgramme {
  std::vector<TSpan> Spans;

  TShow At(double time) const {
    for (const TSpan& span : Spans) {
      if (time < span.End) return span.Show;
    }
    return Spans.back().Show;
  }
  // Just before the time; before 0 the programme was at its end.
  TShow Before(double time) const {
    if (time <= 0) return Spans.back().Show;
    for (const TSpan& span : Spans) {
      if (time <= span.End) return span.Show;
    }
    return Spans.back().Show;
  }
  bool EverGreen() const {
    return std::any_of(Spans.begin(), Spans.end(), [](const TSpan& s) { return s.Show == TShow::Green; });
  }
  bool Dark() const {
    return std::all_of(Spans.begin(), Spans.end(), [](const TSpan& s) { return s.Show == TShow::Off; });
  }
};

double ProgrammeLength(const TAmpelGroup& group) {
  const double period = group.CompletePeriod;
  if (!std::isfinite(period) || !(period > 0)) return 0;
  return std::min(period, MaxProgrammeLength);
}

void AppendSpan(std::vector<TSpan>& spans, double start, double end, TShow show) {
  if (!spans.empty() && spans.back().Show == show) {
    spans.back().End = end;
    return;
  }
  spans.push_back({start, end, show});
}

// The phases as the diagram draws them: one after the other from 0, the last lasting to
// the programme's end; a state above 12 keeps the one before it.
TLightProgramme BuildProgramme(const TAmpel& light, double length) {
  TLightProgramme programme;
  int state = -1;
  double start = 0;
  for (size_t i = 0; i < light.Phases.size(); ++i) {
    const TAmpelPhase& phase = light.Phases[i];
    if (phase.State <= 12) state = phase.State;
    const bool last = i + 1 == light.Phases.size();
    const double duration =
        std::isfinite(phase.Duration) ? std::max(0.0, static_cast<double>(phase.Duration)) : 0.0;
    const double end = last ? length : std::min(length, start + duration);
    if (end > start || (length == 0 && i == 0)) {
      // A programme that does not run shows its state at time 0 throughout.
      if (length == 0) {
        programme.Spans = {{0, 0, ShowOfState(state)}};
        return programme;
      }
      AppendSpan(programme.Spans, start, end, ShowOfState(state));
    }
    start = end;
    if (start >= length) break;
  }
  if (programme.Spans.empty()) programme.Spans.push_back({0, length, TShow::Off});
  return programme;
}

struct TJump {
  size_t Mark = 0;
  double Time = 0;
  double Target = 0;
};

std::vector<TJump> JumpsOf(const TAmpelGroup& group, double length) {
  std::vector<TJump> jumps;
  if (length <= 0) return jumps;
  const size_t count = std::min(group.Marks.size(), MaxAnalysedMarks);
  for (size_t m = 0; m < count; ++m) {
    const TAmpelMark& mark = group.Marks[m];
    if (!std::isfinite(mark.Time) || !std::isfinite(mark.JumpTime)) continue;
    if (mark.JumpTime < 0 || mark.Time < 0 || mark.Time >= length || mark.JumpTime >= length) continue;
    jumps.push_back({m, mark.Time, mark.JumpTime});
  }
  return jumps;
}

// Programme positions where the light turns green by running on (not by a jump).
std::vector<double> GreenStarts(const TLightProgramme& programme) {
  std::vector<double> starts;
  const std::vector<TSpan>& spans = programme.Spans;
  if (spans.size() < 2) return starts;
  for (size_t i = 0; i < spans.size(); ++i) {
    const TShow before = i == 0 ? spans.back().Show : spans[i - 1].Show;
    if (spans[i].Show == TShow::Green && before != TShow::Green) starts.push_back(spans[i].Start);
  }
  return starts;
}

struct TGreenEnd {
  double Position = 0;  // where the programme runs on from
  double Time = 0;      // the programme time reported
  bool ByRunning = true;
  const TJump* Jump = nullptr;
};

std::vector<TGreenEnd> GreenEnds(const TLightProgramme& programme, const std::vector<TJump>& jumps,
                                 double length) {
  std::vector<TGreenEnd> ends;
  const std::vector<TSpan>& spans = programme.Spans;
  if (spans.size() >= 2) {
    for (size_t i = 0; i < spans.size(); ++i) {
      const TShow before = i == 0 ? spans.back().Show : spans[i - 1].Show;
      if (before == TShow::Green && spans[i].Show != TShow::Green) {
        ends.push_back({spans[i].Start, i == 0 ? length : spans[i].Start, true, nullptr});
      }
    }
  }
  for (const TJump& jump : jumps) {
    if (programme.Before(jump.Time) == TShow::Green && programme.At(jump.Target) != TShow::Green) {
      ends.push_back({jump.Target, jump.Time, false, &jump});
    }
  }
  return ends;
}

// Running on from a position: how long until the light turns green by running on. At the
// position itself only when `inclusive` (the programme arrived there by running).
double DelayToGreenStart(const std::vector<double>& starts, double position, bool inclusive, double length) {
  double best = Infinity;
  for (double start : starts) {
    double delay = start - position;
    if (delay < 0 || (delay == 0 && !inclusive)) delay += length;
    best = std::min(best, delay);
  }
  return best;
}

// The shortest time from a green end of one light to a green start of another over every
// way the programme can run: on, or jumping at any jump mark it passes.
double ShortestTimeToGreen(const TLightProgramme& entering, const std::vector<double>& starts,
                           const std::vector<TJump>& jumps, const TGreenEnd& from, double length) {
  double best = Infinity;
  if (from.Jump && entering.Before(from.Jump->Time) != TShow::Green &&
      entering.At(from.Jump->Target) == TShow::Green) {
    return 0;
  }
  // Nodes: the start, then one per jump target. Few marks, so a plain search.
  const size_t nodeCount = jumps.size() + 1;
  std::vector<double> distance(nodeCount, Infinity);
  std::vector<bool> done(nodeCount, false);
  distance[0] = 0;
  while (true) {
    size_t node = nodeCount;
    for (size_t n = 0; n < nodeCount; ++n) {
      if (!done[n] && distance[n] < best && (node == nodeCount || distance[n] < distance[node])) node = n;
    }
    if (node == nodeCount) break;
    done[node] = true;
    const double position = node == 0 ? from.Position : jumps[node - 1].Target;
    const bool inclusive = node == 0 && from.ByRunning;
    const double reached = distance[node];
    best = std::min(best, reached + DelayToGreenStart(starts, position, inclusive, length));
    for (size_t j = 0; j < jumps.size(); ++j) {
      double delay = jumps[j].Time - position;
      if (delay <= 0) delay += length;
      const double at = reached + delay;
      if (at >= best) continue;
      if (entering.Before(jumps[j].Time) != TShow::Green && entering.At(jumps[j].Target) == TShow::Green) {
        best = at;
        continue;
      }
      distance[j + 1] = std::min(distance[j + 1], at);
    }
  }
  return best;
}

struct TIntergreen {
  double Actual = Infinity;
  double GreenEnd = 0;
};

TIntergreen ShortestIntergreen(const TLightProgramme& clearing, const TLightProgramme& entering,
                               const std::vector<TJump>& jumps, double length) {
  TIntergreen result;
  if (length <= 0) return result;
  const std::vector<double> starts = GreenStarts(entering);
  for (const TGreenEnd& end : GreenEnds(clearing, jumps, length)) {
    const double actual = ShortestTimeToGreen(entering, starts, jumps, end, length);
    if (actual < result.Actual) result = {actual, end.Time};
  }
  return result;
}

std::vector<TTimeWindow> GreenTogether(const TLightProgramme& a, const TLightProgramme& b, double length) {
  std::vector<TTimeWindow> windows;
  if (length <= 0) {
    if (a.Spans[0].Show == TShow::Green && b.Spans[0].Show == TShow::Green) windows.push_back({0, 0});
    return windows;
  }
  for (const TSpan& sa : a.Spans) {
    if (sa.Show != TShow::Green) continue;
    for (const TSpan& sb : b.Spans) {
      if (sb.Show != TShow::Green) continue;
      const double start = std::max(sa.Start, sb.Start);
      const double end = std::min(sa.End, sb.End);
      if (end > start) windows.push_back({start, end});
    }
  }
  std::sort(windows.begin(), windows.end(),
            [](const TTimeWindow& x, const TTimeWindow& y) { return x.Start < y.Start; });
  return windows;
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

double RequiredIntergreen(const TObjectPathInfo& clearing, double clearingDistance,
                          const TObjectPathInfo& entering, double enteringDistance) {
  const double required = PassingTime(clearing) +
                          (clearingDistance + StreamLength(clearing)) / ClearingSpeed(clearing) -
                          enteringDistance / EnteringSpeed(entering);
  return std::max(0.0, required);
}

double RoundToTenth(double seconds) {
  return std::round(seconds * 10.0) / 10.0;
}

int LightOf(const TObjectPathInfo& path, const TAmpelGroup& group) {
  const int light = path.TrafficLight;
  return light >= 0 && static_cast<size_t>(light) < group.Lights.size() ? light : -1;
}

// ---- Analysis ----

class TAnalysis {
 public:
  TAnalysis(std::span<const TObjectPathInfo> paths, const TAmpelGroup& group)
      : paths_(paths), group_(group), length_(ProgrammeLength(group)), jumps_(JumpsOf(group, length_)) {
    for (const TAmpel& light : group.Lights) programmes_.push_back(BuildProgramme(light, length_));
    traces_ = TracePaths(paths_);
    FindStreams();
  }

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
    const int first = streams_[point.First].Light;
    const int second = streams_[point.Second].Light;
    const bool yield = PathsYield(paths_, point.First, point.Second);
    if (first < 0 || second < 0) {
      if (!yield) plan_.Unprotected.push_back({index, first, second});
      return;
    }
    std::vector<TTimeWindow> windows = GreenTogether(programmes_[first], programmes_[second], length_);
    if (!windows.empty()) {
      TGreenTogether together{index, first, second, std::move(windows)};
      (yield ? plan_.PermittedWithYielding : plan_.Conflicts).push_back(std::move(together));
    }
    if (yield || first == second) return;
    const double firstDistance = point.FirstDistance + streams_[point.First].LightDistance;
    const double secondDistance = point.SecondDistance + streams_[point.Second].LightDistance;
    CheckIntergreen(index, point.First, firstDistance, first, point.Second, secondDistance, second);
    CheckIntergreen(index, point.Second, secondDistance, second, point.First, firstDistance, first);
  }

  void CheckIntergreen(size_t point, size_t clearing, double clearingDistance, int clearingLight,
                       size_t entering, double enteringDistance, int enteringLight) {
    const TIntergreen& actual = IntergreenOf(clearingLight, enteringLight);
    if (!std::isfinite(actual.Actual)) return;
    const double required =
        RequiredIntergreen(paths_[clearing], clearingDistance, paths_[entering], enteringDistance);
    if (!(RoundToTenth(actual.Actual) < RoundToTenth(required))) return;
    plan_.Intergreen.push_back(
        {point, clearing, entering, clearingLight, enteringLight, required, actual.Actual, actual.GreenEnd});
  }

  const TIntergreen& IntergreenOf(int clearing, int entering) {
    const auto key = std::make_pair(clearing, entering);
    auto found = intergreens_.find(key);
    if (found != intergreens_.end()) return found->second;
    const TIntergreen value =
        ShortestIntergreen(programmes_[clearing], programmes_[entering], jumps_, length_);
    return intergreens_.emplace(key, value).first->second;
  }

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
      if (streams_[p].Light >= 0 || !traced[p]) continue;
      double distance = 0;
      size_t at = p;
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

// ---- Texts ----

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Number(size_t value) {
  return std::to_string(value);
}

std::string LightText(const TAmpelGroup& group, int light) {
  std::string text = "light " + std::to_string(light);
  if (light >= 0 && static_cast<size_t>(light) < group.Lights.size())
    text += " \"" + group.Lights[light].Name + "\"";
  return text;
}

std::string PlaceText(const TConflictPoint& point) {
  // Plan coordinates as the file writes them: x, then the horizontal y.
  return std::string(point.Merge ? "merge" : "crossing") + " at x " + SecondsText(point.Position.x) + ", y " +
         SecondsText(point.Position.z);
}

std::string WindowsText(const std::vector<TTimeWindow>& windows) {
  std::string text;
  for (size_t i = 0; i < windows.size(); ++i) {
    if (i > 0) text += ", ";
    text += "from " + SecondsText(windows[i].Start) + " s to " + SecondsText(windows[i].End) + " s";
  }
  return text;
}

std::string GreenTogetherText(const TSignalPlan& plan, const TGreenTogether& together,
                              const TAmpelGroup& group, bool yielding) {
  const TConflictPoint& point = plan.ConflictPoints[together.Point];
  std::string text = std::string(yielding ? "permitted with yielding: " : "conflict: ") + "paths " +
                     Number(point.First) + " (" + LightText(group, together.FirstLight) + ") and " +
                     Number(point.Second) + " (" + LightText(group, together.SecondLight) +
                     ") are green together " + WindowsText(together.Windows) + ", " + PlaceText(point);
  return text;
}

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

std::string SecondsText(double seconds) {
  const double rounded = RoundToTenth(seconds);
  return Format("%.1f", rounded == 0 ? 0.0 : rounded);  // never "-0.0"
}

std::vector<TSignalFinding> SignalPlanFindings(const TSignalPlan& plan, const TAmpelGroup& lights) {
  std::vector<TSignalFinding> findings;
  for (const TGreenTogether& conflict : plan.Conflicts) {
    findings.push_back({TFindingSeverity::Error, GreenTogetherText(plan, conflict, lights, false),
                        conflict.FirstLight, conflict.Windows.front().Start,
                        static_cast<int>(conflict.Point)});
  }
  for (const TUnprotectedConflict& unprotected : plan.Unprotected) {
    findings.push_back({TFindingSeverity::Warning, UnprotectedText(plan, unprotected), -1, 0,
                        static_cast<int>(unprotected.Point)});
  }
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

TFindingSeverity ConflictPointSeverity(const TSignalPlan& plan, size_t point) {
  for (const TGreenTogether& conflict : plan.Conflicts) {
    if (conflict.Point == point) return TFindingSeverity::Error;
  }
  for (const TIntergreenShortfall& shortfall : plan.Intergreen) {
    if (shortfall.Point == point) return TFindingSeverity::Warning;
  }
  return TFindingSeverity::Information;
}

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
