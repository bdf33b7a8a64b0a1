/*
 * Steps a traffic-light group's programme through its marks and turns light phases into view
 * colours. AdvanceProgramme walks forward from the state's time, takes the earliest acting mark in
 * each slice from NextActingMark, and either pauses at a stop mark or jumps. StillPaused keeps a
 * pause across calls until that mark stops acting. TLightPlayback feeds clock deltas in, and
 * ShowPlaybackInOverlay puts LightStateAt colours per strip into the overlay.
 */
#include "tools/objedit/core/light_playback.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// A jump back by almost nothing would loop for ever within one step; past this many marks
// the rest of the step is dropped.
constexpr int MaxMarksPerStep = 10000;

constexpr int CarPathType = 0;
constexpr int PeoplePathType = 1;

double FiniteOrZero(double value) {
  return std::isfinite(value) ? value : 0.0;
}

double PeriodOf(const TAmpelGroup& group) {
  const double period = FiniteOrZero(group.CompletePeriod);
  return period > 0 ? period : 0.0;
}

bool IsStopMark(const TAmpelMark& mark) {
  // Written as a negated comparison so that a NaN JumpTime counts as a stop, just as any negative
  // one does.
  return !(mark.JumpTime >= 0);
}

// The first acting mark after `from` up to `to` (earliest time, then lowest number).
int NextActingMark(const TAmpelGroup& group, bool vehiclesApproach, double from, double to) {
  int found = -1;
  double foundTime = 0;
  for (size_t m = 0; m < group.Marks.size(); ++m) {
    const TAmpelMark& mark = group.Marks[m];
    const double time = mark.Time;
    // The window is open at `from` and closed at `to`, so a mark exactly at the current time does
    // not act again, such as a stop mark just left or the target of a jump. With from 4, to 7 and
    // marks at 4 and 7, only the mark at 7 is found.
    if (!std::isfinite(time) || !(time > from) || time > to || !MarkActs(mark, vehiclesApproach)) continue;
    if (found < 0 || time < foundTime) {
      found = static_cast<int>(m);
      foundTime = time;
    }
  }
  return found;
}

bool StillPaused(const TAmpelGroup& group, bool vehiclesApproach, const TProgrammeState& state) {
  if (state.PausedAtMark < 0 || static_cast<size_t>(state.PausedAtMark) >= group.Marks.size()) return false;
  const TAmpelMark& mark = group.Marks[state.PausedAtMark];
  // The pause holds only while the programme still stands on that mark and the mark still acts, so
  // toggling VehiclesApproach can release it.
  return IsStopMark(mark) && mark.Time == state.Time && MarkActs(mark, vehiclesApproach);
}

D3DCOLOR ToViewColor(uint8_t r, uint8_t g, uint8_t b) {
  return D3DCOLOR_XRGB(r, g, b);
}

}  // namespace

int LightStateAt(const TAmpel& light, double time) {
  int state = -1;
  double start = 0;
  for (size_t i = 0; i < light.Phases.size(); ++i) {
    const TAmpelPhase& phase = light.Phases[i];
    if (phase.State <= 12) state = phase.State;
    const double end = start + FiniteOrZero(phase.Duration);
    const bool last = i + 1 == light.Phases.size();
    // With durations 5 and 3 and time 6, the first phase ends at 5 and 6 is not below it, so the
    // loop goes on; the second phase is the last, so its state is returned, as it is for time 20.
    if (last || time < end) break;
    start = end;
  }
  return state;
}

bool MarkActs(const TAmpelMark& mark, bool vehiclesApproach) {
  return mark.OnlyIfNoApproach ? !vehiclesApproach : vehiclesApproach;
}

void AdvanceProgramme(const TAmpelGroup& group, bool vehiclesApproach, double seconds,
                      TProgrammeState& state) {
  const double period = PeriodOf(group);
  if (period <= 0) {
    state = TProgrammeState{};
    return;
  }
  if (StillPaused(group, vehiclesApproach, state)) return;
  state.PausedAtMark = -1;
  // Clamping keeps a time left from a longer period, or from a scrub, inside this group's period.
  state.Time = std::clamp(FiniteOrZero(state.Time), 0.0, period);
  double remaining = std::max(0.0, FiniteOrZero(seconds));
  // Each pass consumes time up to the period end or to the next acting mark, and reaching the
  // period wraps to 0. With period 10, time 8, 5 seconds and no marks, the first pass goes to 10
  // and wraps with 3 left, and the second pass ends at 3.
  for (int step = 0; step < MaxMarksPerStep && remaining > 0; ++step) {
    const double end = std::min(state.Time + remaining, period);
    const int mark = NextActingMark(group, vehiclesApproach, state.Time, end);
    if (mark < 0) {
      remaining -= end - state.Time;
      state.Time = end;
      if (state.Time >= period) state.Time = 0;
      continue;
    }
    const TAmpelMark& acting = group.Marks[mark];
    remaining -= acting.Time - state.Time;
    state.Time = acting.Time;
    if (IsStopMark(acting)) {
      state.PausedAtMark = mark;
      return;
    }
    // A jump target at or past the period wraps to 0. A jump back to before the mark lets the loop
    // meet that mark again, which MaxMarksPerStep bounds.
    state.Time = std::clamp(static_cast<double>(acting.JumpTime), 0.0, period);
    if (state.Time >= period) state.Time = 0;
  }
}

std::optional<D3DCOLOR> LightStateViewColor(int state) {
  if (state < 0 || state > 12) return std::nullopt;
  if (state <= 2) return ToViewColor(255, 0, 0);
  if (state <= 5) return ToViewColor(255, 128, 0);
  if (state <= 8) return ToViewColor(0, 150, 40);
  if (state <= 11) return ToViewColor(255, 255, 0);
  return ToViewColor(0, 0, 0);
}

std::vector<std::optional<D3DCOLOR>> TrafficLightStripColors(const TAmpelGroup& group,
                                                             const std::vector<TObjectPathInfo>& paths,
                                                             const TPathDisplays& displays, double time) {
  std::vector<std::optional<D3DCOLOR>> colors(displays.Strips.size());
  // The crossing paths' strips come first, in path order.
  const size_t count = std::min(paths.size(), displays.Strips.size());
  for (size_t i = 0; i < count; ++i) {
    const TObjectPathInfo& path = paths[i];
    // The first strip with a template number ends the crossing paths' strips, so the loop stops
    // there.
    if (displays.Strips[i].TemplateNumber >= 0) break;
    if (path.PathType != CarPathType && path.PathType != PeoplePathType) continue;
    if (path.TrafficLight < 0 || static_cast<size_t>(path.TrafficLight) >= group.Lights.size()) continue;
    colors[i] = LightStateViewColor(LightStateAt(group.Lights[path.TrafficLight], time));
  }
  return colors;
}

double SteadyClockSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void TLightPlayback::SetPlaying(bool playing) {
  // Taking the clock now keeps the time spent stopped out of the first Update's elapsed seconds.
  if (playing && !playing_) lastClock_ = clock_();
  if (!playing) scrubbed_ = false;
  playing_ = playing;
}

void TLightPlayback::Update(const TAmpelGroup& group) {
  if (!playing_) return;
  const double now = clock_();
  const double elapsed = now - lastClock_;
  lastClock_ = now;
  AdvanceProgramme(group, VehiclesApproach, elapsed, state_);
}

void TLightPlayback::Scrub(const TAmpelGroup& group, double seconds) {
  state_.Time = std::clamp(FiniteOrZero(seconds), 0.0, PeriodOf(group));
  state_.PausedAtMark = -1;
  scrubbed_ = true;
  if (playing_) lastClock_ = clock_();
}

void TLightPlayback::Reset() {
  playing_ = false;
  scrubbed_ = false;
  state_ = TProgrammeState{};
}

void ShowPlaybackInOverlay(const TLightPlayback& playback, const TAmpelGroup& group,
                           const std::vector<TObjectPathInfo>& paths, const TPathDisplays& displays,
                           TEditorOverlay& overlay) {
  if (playback.Shown()) {
    overlay.StripColors = TrafficLightStripColors(group, paths, displays, playback.Time());
  } else {
    overlay.StripColors.clear();
  }
}

}  // namespace zarv::tools::objedit
