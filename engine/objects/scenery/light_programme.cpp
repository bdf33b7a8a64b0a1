#include "engine/objects/scenery/light_programme.h"

#include <cmath>

namespace zarv::engine {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Programmes longer than this are taken as this long: no junction runs a day-long cycle,
// and it keeps every time finite.
constexpr double MaxProgrammeLength = 1.0e6;

TShow ShowOfState(int state) {
  if (state >= 0 && state <= 2) return TShow::Red;
  if (state >= 3 && state <= 5) return TShow::RedAmber;
  if (state >= 6 && state <= 8) return TShow::Green;
  if (state >= 9 && state <= 11) return TShow::Amber;
  return TShow::Off;
}

void AppendSpan(std::vector<TSpan>& spans, double start, double end, TShow show) {
  if (!spans.empty() && spans.back().Show == show) {
    spans.back().End = end;
    return;
  }
  spans.push_back({start, end, show});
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

}  // namespace

double ProgrammeLength(const TAmpelGroup& group) {
  const double period = group.CompletePeriod;
  if (!std::isfinite(period) || !(period > 0)) return 0;
  return std::min(period, MaxProgrammeLength);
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

double RoundToTenth(double seconds) {
  return std::round(seconds * 10.0) / 10.0;
}

}  // namespace zarv::engine
