// Path network files from arbitrary bytes: the load fails with a conversion error or
// gives a network whose links refer only to its own points, whose per-link lists run in
// parallel and whose reachability lists hold no point twice; near lights then name only
// lights that exist.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/foundation/numbers.h"
#include "engine/objects/scenery/path_network.h"

namespace zarv::engine {
using namespace zarv::engine;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckPoint(const TPathManager& manager, const TPathPointBasic& point) {
  const size_t links = point.Links.size();
  Require(point.ArriveAllowed.size() == links && point.StepSounds.size() == links &&
          point.RoomHeights.size() == links);
  for (const TArrayOfPathPoints& link : point.Links) {
    Require(!link.empty());
    std::unordered_set<const TPathPointBasic*> seen;
    for (const TPathPointBasic* reached : link) {
      Require(manager.NumberOf(reached) >= 0);
      Require(seen.insert(reached).second);
    }
  }
}

void CheckNearLights(const TPathManager& manager, int32_t lightCount) {
  for (const auto& point : manager.Points) {
    const auto* bus = dynamic_cast<const TPathPointBus*>(point.get());
    Require(bus != nullptr);
    for (int32_t light : bus->NearLights) Require(light >= -1 && light < lightCount);
  }
}

void FuzzOne(std::string_view text) {
  TPathManager manager;
  try {
    Require(LoadPathText(manager, "fuzz.txt", text));
  } catch (const EConvertError&) {
    return;
  }
  for (const auto& point : manager.Points) CheckPoint(manager, *point);
  const std::vector<Vector3f> lights = {{0, 0, 0}, {1, 2, 3}, {-4, 1, 0.5f}, {0, 2.5f, 0}, {10, 0, 10}};
  AssignNearLights(&manager, lights);
  CheckNearLights(manager, static_cast<int32_t>(lights.size()));
}

}  // namespace
}  // namespace zarv::engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::engine::FuzzOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
