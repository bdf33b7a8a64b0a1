/*
 * Collects the signs in a loaded object that it cannot be what its author meant, and joins them
 * into the status line's suffix. ObjectWarnings runs three checks in a fixed order, each appending
 * sentences to one vector: a missing keyword, then light indices out of range (crossing paths
 * before marks), then lights whose phase durations add up to more than the group's period.
 * WarningsStatusText only formats the list it is given, so callers can pass any warnings.
 */
#include "tools/objedit/core/object_warnings.h"

#include "engine/foundation/numbers.h"
#include "engine/objects/model/compl_obj.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

namespace {

// The format ignores every line that is no keyword, so random bytes load as an empty object
// without a word. An object whose model stands in the file itself may have no keyword of
// its own.
bool HasNoKeyword(const TComplMapObj& object) {
  // A keyword of the object itself settles the check; otherwise the model's count decides, and a
  // null model counts as having none.
  if (object.KeywordCount > 0) return false;
  return object.Model == nullptr || object.Model->KeywordCount == 0;
}

std::string LightCountText(size_t count) {
  if (count == 0) return "no traffic lights";
  // 1 gives "1 traffic light" and 3 gives "3 traffic lights".
  return IntToStr(static_cast<long long>(count)) + (count == 1 ? " traffic light" : " traffic lights");
}

bool NamesAMissingLight(int32_t light, size_t lightCount) {
  // With 2 lights, indices 0 and 1 exist, while 2 and -3 are missing.
  return light < 0 || static_cast<size_t>(light) >= lightCount;
}

std::string MissingLightText(const std::string& who, int32_t light, size_t lightCount) {
  return who + " names traffic light " + IntToStr(light) + ", which does not exist (the object has " +
         LightCountText(lightCount) + ")";
}

void AddMissingLights(const TComplMapObj& object, std::vector<std::string>& warnings) {
  const size_t lightCount = object.TrafficLights.Lights.size();
  for (size_t i = 0; i < object.CrossingPaths.size(); ++i) {
    const int32_t light = object.CrossingPaths[i].TrafficLight;
    // -1 is a path without a light.
    if (light != -1 && NamesAMissingLight(light, lightCount)) {
      warnings.push_back(MissingLightText("path " + IntToStr(static_cast<long long>(i)), light, lightCount));
    }
  }
  for (size_t i = 0; i < object.TrafficLights.Marks.size(); ++i) {
    const int32_t light = object.TrafficLights.Marks[i].Light;
    if (NamesAMissingLight(light, lightCount)) {
      warnings.push_back(MissingLightText("mark " + IntToStr(static_cast<long long>(i)), light, lightCount));
    }
  }
}

void AddPhaseOverruns(const TComplMapObj& object, std::vector<std::string>& warnings) {
  const TAmpelGroup& group = object.TrafficLights;
  for (size_t i = 0; i < group.Lights.size(); ++i) {
    const TAmpel& light = group.Lights[i];
    double total = 0;
    for (const TAmpelPhase& phase : light.Phases) total += phase.Duration;
    // Also a period that is no number: nothing can be cut off against it.
    if (!(total > static_cast<double>(group.CompletePeriod) + PhaseOverrunTolerance)) continue;
    warnings.push_back("the phases of traffic light " + IntToStr(static_cast<long long>(i)) + " \"" +
                       light.Name + "\" add up to " + FloatToStrFixed(total, 1) + " s, past the period of " +
                       FloatToStrFixed(group.CompletePeriod, 1) + " s: the rest is cut off");
  }
}

}  // namespace

std::string WarningsStatusText(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "";
  // One warning gives " - warning: a"; two give " - 2 warnings: a; b".
  std::string text = warnings.size() == 1
                         ? std::string(" - warning: ")
                         : " - " + IntToStr(static_cast<long long>(warnings.size())) + " warnings: ";
  for (size_t i = 0; i < warnings.size(); ++i) text += (i == 0 ? "" : "; ") + warnings[i];
  return text;
}

std::vector<std::string> ObjectWarnings(const TComplMapObj& object) {
  std::vector<std::string> warnings;
  if (HasNoKeyword(object)) warnings.push_back(NoObjectKeywordText);
  AddMissingLights(object, warnings);
  AddPhaseOverruns(object, warnings);
  return warnings;
}

}  // namespace zarv::tools::objedit
