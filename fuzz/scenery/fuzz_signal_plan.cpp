// The junction safety analysis on arbitrary paths and programmes: every conflict point,
// time window, intergreen time and programme time it reports is a finite number, every
// path and light it names exists, and the number of findings stays within what the
// paths and lights allow.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/objects/scenery/signal_plan.h"

namespace zarv::engine {
namespace {

// Aborts when the condition fails, so libFuzzer records a crash. Unlike assert, std::abort is not
// compiled out in release builds.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Reads the input front to back; past its end every value is 0.
class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Returns 0 past the end without advancing. Past the end, Float therefore reads kind 0 and
  // returns 0 * 0.5 = 0.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Mostly small numbers a junction would have, sometimes any bit pattern (NaN, infinity).
  float Float() {
    // A kind byte below 200 (200 of 256 values) gives a signed byte halved, from -64 to 63.5 in
    // steps of 0.5. The bytes 5, 0xFE give int8 -2, then -1.0.
    const uint8_t kind = Byte();
    if (kind < 200) return static_cast<float>(static_cast<int8_t>(Byte())) * 0.5f;
    uint32_t bits = 0;
    // Otherwise the next four bytes form the raw bit pattern, most significant byte first.
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | Byte();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// At 48 paths, up to 48 * 47 / 2 = 1128 path pairs can conflict.
constexpr size_t MaxPaths = 48;
constexpr size_t MaxLights = 8;
constexpr size_t MaxPhases = 12;
constexpr size_t MaxMarks = 12;

TObjectPathInfo ReadPath(TBytes& bytes) {
  TObjectPathInfo path;
  path.StartPos = Vector3f{bytes.Float(), bytes.Float(), bytes.Float()};
  // Scaling by 8 widens the small-number range of headings to -512 to 508. Radius and length stay
  // within -64 to 63.5.
  path.Heading = bytes.Float() * 8;
  path.Radius = bytes.Float();
  path.Length = bytes.Float();
  path.PathType = bytes.Byte() % 5;
  path.PathDirection = bytes.Byte() % 3;
  // C++ % truncates toward zero, giving -9 to 9. The lights can be negative or beyond the eight
  // that exist: byte 0xF5 is -11, and -11 % 10 = -1.
  path.TrafficLight = static_cast<int8_t>(bytes.Byte()) % 10;
  const size_t blocked = bytes.Byte() % 3;
  for (size_t i = 0; i < blocked; ++i)
    path.BlockedPaths.push_back({static_cast<int8_t>(bytes.Byte()), bytes.Byte()});
  return path;
}

TAmpelGroup ReadProgramme(TBytes& bytes) {
  TAmpelGroup group;
  // With the scaling, small-number periods range from -256 to 254.
  group.CompletePeriod = bytes.Float() * 4;
  const size_t lights = bytes.Byte() % (MaxLights + 1);
  for (size_t l = 0; l < lights; ++l) {
    TAmpel light;
    const size_t phases = bytes.Byte() % (MaxPhases + 1);
    for (size_t p = 0; p < phases; ++p)
      light.Phases.push_back({bytes.Float(), static_cast<uint8_t>(bytes.Byte() % 15)});
    group.Lights.push_back(light);
  }
  const size_t marks = bytes.Byte() % (MaxMarks + 1);
  for (size_t m = 0; m < marks; ++m) {
    TAmpelMark mark;
    // Any int8 is allowed, so marks can name missing or negative lights.
    mark.Light = static_cast<int8_t>(bytes.Byte());
    mark.Time = bytes.Float() * 2;
    mark.JumpTime = bytes.Float() * 2;
    mark.OnlyIfNoApproach = bytes.Byte() & 1;
    group.Marks.push_back(mark);
  }
  return group;
}

bool FiniteTime(double t) {
  return std::isfinite(t);
}

void CheckLight(int light, const TAmpelGroup& group) {
  Require(light >= 0 && static_cast<size_t>(light) < group.Lights.size());
}

void Check(const TSignalPlan& plan, size_t pathCount, const TAmpelGroup& group) {
  // At most one conflict point per unordered pair, n(n-1)/2. The conditional keeps n = 0 from
  // computing 0 - 1 in size_t.
  const size_t pairs = pathCount * (pathCount - (pathCount > 0 ? 1 : 0)) / 2;
  Require(plan.ConflictPoints.size() <= pairs);
  for (const TConflictPoint& point : plan.ConflictPoints) {
    // Each pair is named with the lower path index first.
    Require(point.First < point.Second && point.Second < pathCount);
    Require(std::isfinite(point.Position.x) && std::isfinite(point.Position.y) &&
            std::isfinite(point.Position.z));
    Require(std::isfinite(point.FirstDistance) && std::isfinite(point.SecondDistance));
  }
  for (const auto* list : {&plan.Conflicts, &plan.PermittedWithYielding}) {
    for (const TGreenTogether& together : *list) {
      Require(together.Point < plan.ConflictPoints.size());
      CheckLight(together.FirstLight, group);
      CheckLight(together.SecondLight, group);
      Require(!together.Windows.empty());
      for (const TTimeWindow& window : together.Windows) {
        Require(FiniteTime(window.Start) && FiniteTime(window.End) && window.Start <= window.End);
      }
    }
  }
  for (const TUnprotectedConflict& unprotected : plan.Unprotected)
    Require(unprotected.Point < plan.ConflictPoints.size());
  // At most two intergreen shortfalls are allowed per conflict point.
  Require(plan.Intergreen.size() <= 2 * plan.ConflictPoints.size());
  for (const TIntergreenShortfall& shortfall : plan.Intergreen) {
    Require(shortfall.Point < plan.ConflictPoints.size());
    CheckLight(shortfall.ClearingLight, group);
    CheckLight(shortfall.EnteringLight, group);
    Require(FiniteTime(shortfall.Required) && FiniteTime(shortfall.Actual) && FiniteTime(shortfall.GreenEnd));
    // A shortfall needs an actual time below the required one, with 0.05 of slack, and never
    // negative.
    Require(shortfall.Actual >= 0 && shortfall.Actual < shortfall.Required + 0.05);
  }
  for (const TMissingAmber& missing : plan.MissingAmber) {
    CheckLight(missing.Light, group);
    Require(FiniteTime(missing.Time));
  }
  for (const TNeverGreen& never : plan.NeverGreen) {
    CheckLight(never.Light, group);
    for (size_t path : never.Paths) Require(path < pathCount);
  }
  for (const TSignalFinding& finding : SignalPlanFindings(plan, group)) {
    Require(FiniteTime(finding.Time) && !finding.Text.empty());
    // Catches non-finite values printed into a finding's text.
    Require(finding.Text.find("nan") == std::string::npos && finding.Text.find("inf") == std::string::npos);
  }
  // Only has to return. The severity values are discarded.
  for (size_t p = 0; p < plan.ConflictPoints.size(); ++p) ConflictPointSeverity(plan, p);
}

}  // namespace
}  // namespace zarv::engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarv::engine;
  TBytes bytes(data, size);
  const TAmpelGroup group = ReadProgramme(bytes);
  // The programme is read first, then zero to 48 paths. Every path's TrafficLight stays within -9
  // to 9.
  std::vector<TObjectPathInfo> paths(bytes.Byte() % (MaxPaths + 1));
  for (TObjectPathInfo& path : paths) path = ReadPath(bytes);
  const TSignalPlan plan = AnalyseSignalPlan(paths, group);
  Check(plan, paths.size(), group);
  // Only has to return for each path. The texts are discarded.
  for (size_t p = 0; p < paths.size(); ++p) PathConflictPointTexts(plan, p);
  return 0;
}
