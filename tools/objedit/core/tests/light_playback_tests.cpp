/*
 * Checks how a traffic-light programme is played back. LightStateAt turns a time into a light's
 * state by walking its phases, given as duration and state pairs. AdvanceProgramme moves a
 * TProgrammeState through the group's period, obeying stop and jump marks. TLightPlayback follows
 * an injected clock while playing and a scrubbed value otherwise. TrafficLightStripColors and
 * ShowPlaybackInOverlay turn the states into strip colours.
 */
#include "tools/objedit/core/light_playback.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Red 5 s, green 10 s, yellow to the end of a 30 s period.
TAmpelGroup Junction() {
  TAmpelGroup group;
  group.CompletePeriod = 30;
  TAmpel light;
  light.Name = "A";
  // The phases end at 5 s and 15 s; the last one lasts past its 3 s, to the end of the 30 s
  // period, so the state at 29 s is still 9.
  light.Phases = {{5, 0}, {10, 6}, {3, 9}};
  group.Lights.push_back(light);
  TAmpel dark;
  dark.Name = "B";
  // A light with no phases gives state -1 at any time.
  group.Lights.push_back(dark);
  return group;
}

TEST(LightPlayback, StatesAtGivenTimes) {
  const TAmpel light = Junction().Lights[0];
  struct Case {
    double Time;
    int State;
  };
  // Phase boundaries are half-open: 4.99 s is still the first phase, and exactly 5 s is the
  // second.
  for (const Case c : {Case{0, 0}, Case{4.99, 0}, Case{5, 6}, Case{14.9, 6}, Case{15, 9}, Case{29, 9}}) {
    EXPECT_EQ(LightStateAt(light, c.Time), c.State) << c.Time;
  }
  EXPECT_EQ(LightStateAt(Junction().Lights[1], 3), -1);
  TAmpel unknown;
  unknown.Phases = {{5, 6}, {5, 20}};
  // At 7 s the second phase's state 20 is not returned; the first phase's 6 is.
  EXPECT_EQ(LightStateAt(unknown, 7), 6);
}

TEST(LightPlayback, TheProgrammeStartsAgainAfterThePeriod) {
  const TAmpelGroup group = Junction();
  TProgrammeState state;
  AdvanceProgramme(group, false, 12, state);
  EXPECT_DOUBLE_EQ(state.Time, 12);
  AdvanceProgramme(group, false, 25, state);
  // 12 + 25 = 37 s, which wraps past the 30 s period to 7.
  EXPECT_DOUBLE_EQ(state.Time, 7);
}

TEST(LightPlayback, StopMarksPauseWhileTheyActAndJumpMarksJump) {
  TAmpelGroup group = Junction();
  group.Marks = {TAmpelMark{0, 10, -1, true}, TAmpelMark{0, 20, 2, false}};
  TProgrammeState state;
  // No vehicle approaches: the "if NO approach" stop mark holds the programme at 10 s.
  AdvanceProgramme(group, false, 15, state);
  EXPECT_DOUBLE_EQ(state.Time, 10);
  EXPECT_EQ(state.PausedAtMark, 0);
  AdvanceProgramme(group, false, 5, state);
  EXPECT_DOUBLE_EQ(state.Time, 10);
  // A vehicle approaches: the stop no longer acts, and the jump at 20 s sends the
  // programme back to 2 s.
  AdvanceProgramme(group, true, 12, state);
  EXPECT_EQ(state.PausedAtMark, -1);
  EXPECT_DOUBLE_EQ(state.Time, 4);
}

TEST(LightPlayback, AJumpLoopCannotHangTheEditor) {
  TAmpelGroup group = Junction();
  // The jump lands just short of its own mark, so each pass through it uses up almost no time; the
  // call must still return, with the time between 9.99 and 10.
  group.Marks = {TAmpelMark{0, 10, 9.99999f, false}};
  TProgrammeState state;
  state.Time = 9;
  AdvanceProgramme(group, true, 1e9, state);
  EXPECT_GE(state.Time, 9.99);
  EXPECT_LE(state.Time, 10);
}

TEST(LightPlayback, PeriodsThatAreNotUsableKeepTheTimeAtZero) {
  TAmpelGroup group = Junction();
  // Zero, negative and NaN periods leave the time at 0; an infinite step does too, even with a
  // valid period.
  for (float period : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    group.CompletePeriod = period;
    TProgrammeState state;
    AdvanceProgramme(group, false, 3, state);
    EXPECT_EQ(state.Time, 0);
  }
  group.CompletePeriod = 30;
  TProgrammeState state;
  AdvanceProgramme(group, false, std::numeric_limits<double>::infinity(), state);
  EXPECT_EQ(state.Time, 0);
}

TEST(LightPlayback, PlayFollowsTheClockAndTheSliderScrubs) {
  double now = 100;
  // The clock is a lambda that reads now by reference, so each test sets the time directly.
  TLightPlayback playback([&now] { return now; });
  const TAmpelGroup group = Junction();
  EXPECT_FALSE(playback.Shown());
  playback.Update(group);
  EXPECT_EQ(playback.Time(), 0);
  playback.SetPlaying(true);
  now = 106.5;
  playback.Update(group);
  EXPECT_DOUBLE_EQ(playback.Time(), 6.5);
  // Scrubbing past the 30 s period clamps to 30.
  playback.Scrub(group, 40);
  EXPECT_DOUBLE_EQ(playback.Time(), 30);
  playback.Scrub(group, 20);
  now = 107;
  playback.Update(group);
  // Scrubbing while playing resets the clock's reference: only the 0.5 s since then is added to
  // 20.
  EXPECT_DOUBLE_EQ(playback.Time(), 20.5);
  playback.SetPlaying(false);
  EXPECT_FALSE(playback.Shown());
  now = 200;
  playback.Update(group);
  EXPECT_DOUBLE_EQ(playback.Time(), 20.5);
  playback.Scrub(group, 3);
  EXPECT_TRUE(playback.Shown());
  // Playing again goes on from where it stands, not from when it stopped.
  playback.SetPlaying(true);
  now = 201;
  playback.Update(group);
  // The 97 s spent stopped are not counted: 3 + (201 − 200) = 4.
  EXPECT_DOUBLE_EQ(playback.Time(), 4);
}

TEST(LightPlayback, CarAndPeoplePathsWithALightTakeItsColour) {
  const TAmpelGroup group = Junction();
  std::vector<TObjectPathInfo> paths(5);
  paths[0].PathType = 0;
  paths[0].TrafficLight = 0;
  paths[1].PathType = 1;
  paths[1].TrafficLight = 0;
  paths[2].PathType = 2;  // rails keep their texture
  paths[2].TrafficLight = 0;
  paths[3].PathType = 0;
  paths[3].TrafficLight = 7;  // no such light
  paths[4].PathType = 0;
  paths[4].TrafficLight = 1;  // a light without phases
  TPathDisplays displays;
  displays.Strips.resize(6);
  displays.Strips[5].TemplateNumber = 0;
  // Without a time, car (type 0) and people (type 1) paths on light 0 get (0, 150, 40). Rails, a
  // light index out of range, a light without phases and the sixth strip (past the five paths,
  // from template 0) all get 0.
  const auto colors = TrafficLightStripColors(group, paths, displays, 6);
  ASSERT_EQ(colors.size(), 6u);
  EXPECT_EQ(colors[0], D3DCOLOR_XRGB(0, 150, 40));
  EXPECT_EQ(colors[1], D3DCOLOR_XRGB(0, 150, 40));
  for (size_t i = 2; i < 6; ++i) EXPECT_FALSE(colors[i]) << i;

  TEditorOverlay overlay;
  double now = 0;
  TLightPlayback playback([&now] { return now; });
  ShowPlaybackInOverlay(playback, group, paths, displays, overlay);
  // While playback is not shown, the overlay's strip colours stay empty.
  EXPECT_TRUE(overlay.StripColors.empty());
  playback.SetPlaying(true);
  ShowPlaybackInOverlay(playback, group, paths, displays, overlay);
  ASSERT_EQ(overlay.StripColors.size(), 6u);
  // At playback time 0, light 0 is in its first phase, and path 0's strip becomes pure red.
  EXPECT_EQ(overlay.StripColors[0], D3DCOLOR_XRGB(255, 0, 0));
}

}  // namespace
}  // namespace zarv::tools::objedit
