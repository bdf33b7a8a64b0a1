// The junction safety findings in the editor: computed once per change of the document
// (never per frame), drawn as marks on the conflict points, listed for the selected path
// and in the traffic-light window, where choosing a finding makes its light and phase
// current and a band above the diagram shows when streams conflict.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/signal_plan.h"
#include "tools/common/namespaces.h"
#include "tools/objedit/core/editor_overlay.h"
#include "tools/objedit/core/traffic_light_edits.h"

namespace zarv::tools::objedit {

// The analysis of one object as of one revision of the document; asked again with the same
// object and revision it answers from what it computed.
class TSignalPlanCache {
 public:
  const engine::TSignalPlan& Get(const engine::TComplMapObj* object, uint64_t revision);
  // How often it analysed (for tests of the "only after a change" promise).
  size_t Computations() const { return computations_; }

 private:
  const engine::TComplMapObj* object_ = nullptr;
  uint64_t revision_ = 0;
  bool valid_ = false;
  size_t computations_ = 0;
  engine::TSignalPlan plan_;
};

constexpr platform::D3DCOLOR ConflictMarkRed = platform::D3DCOLOR_XRGB(230, 0, 0);
constexpr platform::D3DCOLOR ConflictMarkAmber = platform::D3DCOLOR_XRGB(255, 176, 0);
constexpr platform::D3DCOLOR ConflictMarkGrey = platform::D3DCOLOR_XRGB(150, 150, 150);
// A conflict point is marked by a cross with arms this long on the ground and a post of
// this height (seen from afar, as the near-miss posts are),
// lifted a little so the strips beneath do not hide it.
constexpr float ConflictMarkArm = 1.0f;
constexpr float ConflictMarkPostHeight = 3.0f;
constexpr float ConflictMarkLift = 0.08f;

platform::D3DCOLOR ConflictMarkColor(engine::TFindingSeverity severity);
// Fills the overlay's conflict marks: per conflict point two crossed lines and a post.
void ShowConflictPoints(const engine::TSignalPlan& plan, TEditorOverlay& overlay);

// The programme times at which two streams conflict, joined where they touch.
std::vector<engine::TTimeWindow> ConflictTimes(const engine::TSignalPlan& plan);

// The phase of the light that shows at that programme time (the last lasts to the end), -1
// for a light without phases.
int PhaseAt(const engine::TAmpel& light, double time);
// Makes the finding's light and its phase at the finding's time current; false when the
// finding names no light of the system.
bool ShowFinding(const engine::TSignalFinding& finding, const engine::TAmpelGroup& group,
                 TLightPositions& positions);

}  // namespace zarv::tools::objedit
