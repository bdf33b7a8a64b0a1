// The warnings about what a loaded object holds that its author cannot have meant.
#include "tools/objedit/core/object_warnings.h"

#include <gtest/gtest.h>

#include "engine/objects/model/compl_obj.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// The objects here are built in memory; their files are never read or written.
TContentContext& ObjectContent() {
  // One context, built on first use and kept for the whole run, serves every object these tests
  // build.
  static TContentContext content;
  return content;
}

// An object as a file with keywords leaves it: two lights, one path on light 1.
std::unique_ptr<TComplMapObj> SoundObject() {
  auto object = std::make_unique<TComplMapObj>(ObjectContent());
  // A non-zero keyword count keeps away the warning that an object without keywords gets.
  object->KeywordCount = 5;
  object->TrafficLights.CompletePeriod = 60;
  TAmpel first;
  first.Name = "North";
  first.Phases = {{20.1f, 1}, {39.9f, 2}};  // 60 s as floats add it up
  TAmpel second;
  second.Name = "East";
  second.Phases = {{30, 1}, {30, 2}};
  object->TrafficLights.Lights = {first, second};
  // The first field names a light: mark 0 uses light 1 and mark 1 uses light 0, so deleting light
  // 1 makes mark 0 warn.
  object->TrafficLights.Marks = {TAmpelMark{1, 10, -1, false}, TAmpelMark{0, 20, 5, false}};
  TObjectPathInfo path;
  path.TrafficLight = 1;
  TObjectPathInfo noLight;
  // Path 0 keeps TrafficLight at its default, which must raise no warning for a sound object.
  object->CrossingPaths = {noLight, path};
  return object;
}

TEST(ObjectWarningsTest, ASoundObjectHasNone) {
  EXPECT_TRUE(ObjectWarnings(*SoundObject()).empty());
}

TEST(ObjectWarningsTest, AFileWithoutKeywordsIsAnEmptyObjectAndSaysSo) {
  TComplMapObj object(ObjectContent());
  // A default-built object gets exactly one warning, NoObjectKeywordText.
  EXPECT_EQ(ObjectWarnings(object), std::vector<std::string>{NoObjectKeywordText});
  // The model's own keywords in the object file are content too.
  object.Model->KeywordCount = 1;
  EXPECT_TRUE(ObjectWarnings(object).empty());
}

TEST(ObjectWarningsTest, EveryPathAndMarkNamingAMissingLightIsNamed) {
  auto object = SoundObject();
  object->TrafficLights.Lights.pop_back();  // light 1 is gone: a misspelt header
  object->CrossingPaths[0].TrafficLight = -2;
  // Paths are reported before marks, each in index order; a negative index such as -2 is named
  // too, and "1 traffic light" is singular.
  EXPECT_EQ(ObjectWarnings(*object),
            (std::vector<std::string>{
                "path 0 names traffic light -2, which does not exist (the object has 1 traffic light)",
                "path 1 names traffic light 1, which does not exist (the object has 1 traffic light)",
                "mark 0 names traffic light 1, which does not exist (the object has 1 traffic light)"}));
  object->TrafficLights.Lights.clear();
  object->CrossingPaths.pop_back();
  object->TrafficLights.Marks.clear();
  // With no lights left, the tail reads "has no traffic lights".
  EXPECT_EQ(ObjectWarnings(*object),
            (std::vector<std::string>{
                "path 0 names traffic light -2, which does not exist (the object has no traffic lights)"}));
}

TEST(ObjectWarningsTest, PhasesRunningPastThePeriodAreNamedWithTheirSum) {
  struct PhaseCase {
    const char* Name;
    float Period;
    std::vector<TAmpelPhase> Phases;
    bool Warned;
  };
  // A sum below or equal to the period is fine, a sum above it warns, and a zero period warns once
  // there is any phase; a zero period with no phases does not warn.
  const PhaseCase cases[] = {
      {"shorter: the last phase lasts to the end", 60, {{10, 1}, {5, 2}}, false},
      {"exactly the period", 60, {{30, 1}, {30, 2}}, false},
      {"63 s in 60 s", 60, {{33, 1}, {30, 2}}, true},
      {"no period at all", 0, {{1, 1}}, true},
      {"no phases and no period", 0, {}, false},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto object = SoundObject();
    object->TrafficLights.CompletePeriod = c.Period;
    object->TrafficLights.Lights[0].Phases = c.Phases;
    // Light 1's phases are cleared, so only light 0 can raise a warning.
    object->TrafficLights.Lights[1].Phases.clear();
    EXPECT_EQ(ObjectWarnings(*object).size(), c.Warned ? 1u : 0u);
  }
  auto object = SoundObject();
  // East becomes 30 + 30 + 3 = 63 s against 60 s; the sum and the period are printed with one
  // decimal.
  object->TrafficLights.Lights[1].Phases.push_back({3, 3});
  EXPECT_EQ(
      ObjectWarnings(*object),
      std::vector<std::string>{
          "the phases of traffic light 1 \"East\" add up to 63.0 s, past the period of 60.0 s: the rest is "
          "cut off"});
}

TEST(ObjectWarningsTest, TheStatusLineNamesEveryWarning) {
  // No warnings give an empty string. One gives a singular " - warning:". Several are counted and
  // joined with "; ".
  EXPECT_EQ(WarningsStatusText({}), "");
  EXPECT_EQ(WarningsStatusText({"a"}), " - warning: a");
  EXPECT_EQ(WarningsStatusText({"a", "b", "c"}), " - 3 warnings: a; b; c");
}

}  // namespace
}  // namespace zarv::tools::objedit
