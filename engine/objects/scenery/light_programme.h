// What each light of a traffic-light group shows over its programme, and the times
// between one light's green and another's: the timing half of the signal-plan analysis
// (signal_plan.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/signal_plan.h"

namespace zarv::engine {

enum class TShow { Red, RedAmber, Green, Amber, Off };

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

// The programme's length in seconds; 0 when it does not run.
double ProgrammeLength(const TAmpelGroup& group);
// The light's phases as the diagram draws them over a programme of that length.
TLightProgramme BuildProgramme(const TAmpel& light, double length);

struct TJump {
  size_t Mark = 0;
  double Time = 0;
  double Target = 0;
};

// The jumps of the group's marks that lie inside the programme.
std::vector<TJump> JumpsOf(const TAmpelGroup& group, double length);

struct TIntergreen {
  double Actual = std::numeric_limits<double>::infinity();
  double GreenEnd = 0;
};

// The shortest time from a green end of the clearing light to a green start of the entering
// one; Actual is infinite when the entering light never follows.
TIntergreen ShortestIntergreen(const TLightProgramme& clearing, const TLightProgramme& entering,
                               const std::vector<TJump>& jumps, double length);
// The times both lights are green, in programme order.
std::vector<TTimeWindow> GreenTogether(const TLightProgramme& a, const TLightProgramme& b, double length);

// Seconds as the plan compares and reports them: to a tenth.
double RoundToTenth(double seconds);

}  // namespace zarv::engine
