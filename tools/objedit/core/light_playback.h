// Running the traffic-light programme in the editor: the programme time follows a clock
// while "Play" is on (and can be scrubbed), stop marks pause it and jump marks jump as the
// simulation would, each light shows the state of its phase at that time, and the car and
// people paths that use a light are drawn in its colour.
//
// The editor has no vehicles, so whether one approaches is a switch of the playback
// (VehiclesApproach), the same for every light.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "tools/common/namespaces.h"
#include "tools/objedit/core/editor_overlay.h"
#include "tools/objedit/core/path_displays.h"

namespace zarv::tools::objedit {

// Where the programme stands: its time and the stop mark it waits at (-1 none).
struct TProgrammeState {
  double Time = 0;
  int PausedAtMark = -1;
};

// The state (0 .. 12) the light shows at that programme time, -1 for a light without
// phases. The last phase lasts to the end of the period (as the diagram draws it); a
// phase with a state above 12 keeps the state before it.
int LightStateAt(const engine::TAmpel& light, double time);
// Whether a mark acts: "if NO approach" marks when no vehicle approaches, the others when one does.
bool MarkActs(const engine::TAmpelMark& mark, bool vehiclesApproach);
// Runs the programme on by `seconds`: marks passed on the way act (a stop mark pauses
// there until it no longer acts, a jump mark continues from its jump time), and the time
// starts again at 0 after the complete period. A period that is not above 0 keeps the time at 0.
void AdvanceProgramme(const engine::TAmpelGroup& group, bool vehiclesApproach, double seconds,
                      TProgrammeState& state);

// The view colour of a state; none for a light without phases or an unknown state.
std::optional<platform::D3DCOLOR> LightStateViewColor(int state);
// The overlay's strip colours: each crossing path of type car (0) or people (1) whose
// traffic light exists gets the colour of that light's state at the time; the other
// strips keep their textures.
std::vector<std::optional<platform::D3DCOLOR>> TrafficLightStripColors(
    const engine::TAmpelGroup& group, const std::vector<engine::TObjectPathInfo>& paths,
    const TPathDisplays& displays, double time);

// Seconds of a monotonic clock.
using TSecondsClock = std::function<double()>;
double SteadyClockSeconds();

// The "Play" toggle and the time slider of the traffic-light window and the main view.
class TLightPlayback {
 public:
  explicit TLightPlayback(TSecondsClock clock = SteadyClockSeconds) : clock_(std::move(clock)) {}

  bool Playing() const { return playing_; }
  // Starting plays on from where the programme stands; stopping also ends showing a
  // scrubbed time in the view.
  void SetPlaying(bool playing);
  // Whether the view shows the lights' states: while playing, or after the slider moved.
  bool Shown() const { return playing_ || scrubbed_; }
  // While playing: runs the programme on by the clock's time since the last call.
  void Update(const engine::TAmpelGroup& group);
  // The time slider: the programme stands at that time (within the period).
  void Scrub(const engine::TAmpelGroup& group, double seconds);
  double Time() const { return state_.Time; }
  const TProgrammeState& State() const { return state_; }
  // Back to the start, not playing (another object was loaded).
  void Reset();

  bool VehiclesApproach = false;

 private:
  TSecondsClock clock_;
  bool playing_ = false;
  bool scrubbed_ = false;
  double lastClock_ = 0;
  TProgrammeState state_;
};

// Puts the playback's colours into the overlay while it plays and takes them out when it
// does not.
void ShowPlaybackInOverlay(const TLightPlayback& playback, const engine::TAmpelGroup& group,
                           const std::vector<engine::TObjectPathInfo>& paths, const TPathDisplays& displays,
                           TEditorOverlay& overlay);

}  // namespace zarv::tools::objedit
