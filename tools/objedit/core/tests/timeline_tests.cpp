/*
 * Checks DrawTimeline, which lays out a traffic-light group as rows of phase rectangles, state
 * labels, mark lines and an optional play-time line. It compares the primitives a
 * TTimelineRecorder collects against hand-built lists. The Rect, Line and Text helpers build the
 * expected primitives, and Describe turns each one into a string, so a mismatch prints as a
 * readable line-by-line difference. The traced numbers give the layout: time 0 at x = 300, 10
 * pixels per second, 30 pixels per light row plus one, and labels at x = 15. The last tests feed
 * infinite, NaN and huge values and thousands of lights, and check that every coordinate stays
 * within ±TimelineMaxCoordinate.
 */
#include "tools/objedit/core/timeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

using Kind = TTimelinePrimitiveKind;

constexpr TTimelineColor Red{255, 0, 0};
constexpr TTimelineColor Green{0, 150, 40};
constexpr TTimelineColor HalfGreen{128, 202, 148};  // 127.5, 202.5 and 147.5 to even
// Red blended halfway to white: 255 stays, and both 0 channels become 127.5, which rounds to 128.
constexpr TTimelineColor HalfRed{255, 128, 128};

TTimelinePrimitive Rect(int x1, int y1, int x2, int y2, TTimelineColor outline, TTimelineColor fill) {
  TTimelinePrimitive p;
  p.Kind = Kind::Rectangle;
  p.X1 = x1;
  p.Y1 = y1;
  p.X2 = x2;
  p.Y2 = y2;
  p.Pen = outline;
  p.Brush = fill;
  return p;
}

TTimelinePrimitive Line(int x1, int y1, int x2, int y2, TTimelineColor color, int width) {
  TTimelinePrimitive p;
  p.Kind = Kind::Line;
  p.X1 = x1;
  p.Y1 = y1;
  p.X2 = x2;
  p.Y2 = y2;
  p.Pen = color;
  p.PenWidth = width;
  return p;
}

// Both corner points carry the text position and the pen is always black. The brush is the
// background the text is drawn over, which for a state label is the fill of its phase.
TTimelinePrimitive Text(int x, int y, const std::string& text, TTimelineColor background, bool bold) {
  TTimelinePrimitive p;
  p.Kind = Kind::Text;
  p.X1 = p.X2 = x;
  p.Y1 = p.Y2 = y;
  p.Pen = TimelineBlack;
  p.Brush = background;
  p.Text = text;
  p.Bold = bold;
  return p;
}

// Every field goes into one string, so comparing vectors of these strings names the exact
// primitive that differs.
std::string Describe(const TTimelinePrimitive& p) {
  const auto color = [](TTimelineColor c) {
    return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
  };
  return std::to_string(static_cast<int>(p.Kind)) + " " + std::to_string(p.X1) + "," + std::to_string(p.Y1) +
         "-" + std::to_string(p.X2) + "," + std::to_string(p.Y2) + " pen" + color(p.Pen) + "x" +
         std::to_string(p.PenWidth) + " brush" + color(p.Brush) + " '" + p.Text + "'" +
         (p.Bold ? " bold" : "");
}

std::vector<std::string> Describe(const std::vector<TTimelinePrimitive>& primitives) {
  std::vector<std::string> lines;
  for (const TTimelinePrimitive& p : primitives) lines.push_back(Describe(p));
  return lines;
}

// Group with a single light named "A" and no marks; tests add marks or lights where they need
// them.
TAmpelGroup OneLight(float period, std::vector<TAmpelPhase> phases) {
  TAmpelGroup group;
  group.CompletePeriod = period;
  TAmpel light;
  light.Name = "A";
  light.Phases = std::move(phases);
  group.Lights.push_back(light);
  return group;
}

// Width 901 = 300 + 60 s × 10 px + 1, and height 31 = one 30-pixel row + 1. Phase 0 (5 s) spans x
// 300 to 351, so each rectangle overlaps the next by one pixel. The last phase runs on to the
// right edge (901) instead of stopping at 450. The current phase of the current light keeps its
// full colour, the other phase is blended halfway to white, and the current light's label is bold.
TEST(Timeline, PhasesOfFiveAndTenSecondsInSixty) {
  const TAmpelGroup group = OneLight(60, {{5, 0}, {10, 6}});
  TTimelineRecorder recorder;
  DrawTimeline(group, TCurrentLight{0, 0, -1}, recorder);
  EXPECT_EQ(recorder.Width, 901);
  EXPECT_EQ(recorder.Height, 31);
  const std::vector<TTimelinePrimitive> expected = {
      Rect(0, 0, 901, 31, TimelineWhite, TimelineWhite), Text(15, 10, "0: A", TimelineWhite, true),
      Rect(300, 0, 351, 31, TimelineBlack, Red),         Text(301, 1, "0", Red, false),
      Rect(350, 0, 901, 31, TimelineBlack, HalfGreen),   Text(351, 1, "6", HalfGreen, false),
  };
  EXPECT_EQ(Describe(recorder.Primitives), Describe(expected));
}

// Light 1 is current, so light A's label is plain and both of A's phases are blended, while light
// B's row starts at y = 30. A 10 s period would give only 401 pixels, so the width is the 585
// minimum.
TEST(Timeline, OtherLightsAndPhasesAreBlendedAndNotBold) {
  TAmpelGroup group = OneLight(10, {{2, 1}, {3, 13}});
  group.Lights.push_back(group.Lights[0]);
  group.Lights[1].Name = "B";
  TTimelineRecorder recorder;
  DrawTimeline(group, TCurrentLight{1, 0, -1}, recorder);
  EXPECT_EQ(recorder.Width, 585);
  EXPECT_EQ(recorder.Height, 61);
  const std::vector<TTimelinePrimitive> expected = {
      Rect(0, 0, 585, 61, TimelineWhite, TimelineWhite),
      Text(15, 10, "0: A", TimelineWhite, false),
      Rect(300, 0, 321, 31, TimelineBlack, HalfRed),
      Text(301, 1, "1", HalfRed, false),
      // A state above 12 keeps the colour before it.
      Rect(320, 0, 585, 31, TimelineBlack, HalfRed),
      Text(321, 1, "13", HalfRed, false),
      Text(15, 40, "1: B", TimelineWhite, true),
      Rect(300, 30, 321, 61, TimelineBlack, Red),
      Text(301, 31, "1", Red, false),
      Rect(320, 30, 585, 61, TimelineBlack, HalfRed),
      Text(321, 31, "13", HalfRed, false),
  };
  EXPECT_EQ(Describe(recorder.Primitives), Describe(expected));
}

// 300 + 20 × 10 + 1 = 501, still below 585, so the minimum width applies again.
TEST(Timeline, APeriodOfTwentySecondsGivesTheMinimumWidth) {
  TTimelineRecorder recorder;
  DrawTimeline(OneLight(20, {}), TCurrentLight{}, recorder);
  EXPECT_EQ(recorder.Width, 585);
  EXPECT_EQ(recorder.Height, 31);
}

// Mark index 1 is current (the third field of TCurrentLight). A stop mark (jump time -1) draws one
// full-height line. A jump mark draws a second line at its jump time: 5 s gives x 350 and 45 s
// gives x 750. Only the current mark gets the horizontal arrow, at the middle of its light's row
// (light 1: y = 30 + 15 = 45), with head strokes 7 pixels back from the tip.
TEST(Timeline, MarksJumpLineAndArrowOfTheCurrentMark) {
  TAmpelGroup group = OneLight(60, {});
  group.Lights.push_back(group.Lights[0]);
  group.Marks = {TAmpelMark{0, 10, -1, false}, TAmpelMark{1, 20, 5, false}, TAmpelMark{0, 30, 45, false}};
  TTimelineRecorder recorder;
  DrawTimeline(group, TCurrentLight{-1, -1, 1}, recorder);
  // Only the last eight primitives, the marks, are compared; the rows drawn before them are left
  // unchecked here.
  const std::vector<TTimelinePrimitive> marks(recorder.Primitives.end() - 8, recorder.Primitives.end());
  const std::vector<TTimelinePrimitive> expected = {
      Line(400, 0, 400, 61, StopMarkColor, 1),
      // The current mark: 2 pixels wide, its jump back with the arrow head pointing left.
      Line(500, 0, 500, 61, JumpMarkColor, 2),
      Line(350, 0, 350, 61, JumpMarkColor, 2),
      Line(500, 45, 350, 45, JumpMarkColor, 1),
      Line(350, 45, 357, 52, JumpMarkColor, 1),
      Line(350, 45, 357, 38, JumpMarkColor, 1),
      Line(600, 0, 600, 61, JumpMarkColor, 1),
      Line(750, 0, 750, 61, JumpMarkColor, 1),
  };
  EXPECT_EQ(Describe(marks), Describe(expected));
}

// A jump from 10 s to 15 s on light 0 gives an arrow running right from x 400 to 450 at y 15, with
// head strokes 7 pixels back to x 443. With no play time given, the arrow is the last thing drawn.
TEST(Timeline, AForwardJumpPointsRight) {
  TAmpelGroup group = OneLight(60, {});
  group.Marks = {TAmpelMark{0, 10, 15, true}};
  TTimelineRecorder recorder;
  DrawTimeline(group, TCurrentLight{-1, -1, 0}, recorder);
  const std::vector<TTimelinePrimitive> arrow(recorder.Primitives.end() - 3, recorder.Primitives.end());
  EXPECT_EQ(Describe(arrow),
            Describe({Line(400, 15, 450, 15, JumpMarkColor, 1), Line(450, 15, 443, 8, JumpMarkColor, 1),
                      Line(450, 15, 443, 22, JumpMarkColor, 1)}));
}

// 12.34 s gives 300 + 123.4, truncated to x 423, drawn as a 2-pixel line across the whole height.
TEST(Timeline, ThePlayTimeIsDrawnLast) {
  TTimelineRecorder recorder;
  DrawTimeline(OneLight(60, {}), TCurrentLight{}, recorder, 12.34);
  EXPECT_EQ(Describe(recorder.Primitives.back()), Describe(Line(423, 0, 423, 31, PlayTimeColor, 2)));
}

// States 0 to 12 have colours, and state 13 returns something that tests as false. The blend moves
// each channel the given fraction of the way to 255, so a fraction of 0.0 returns the colour
// unchanged.
TEST(Timeline, ColoursOfTheStatesAndTheBlend) {
  EXPECT_EQ(PhaseStateColor(0), (TTimelineColor{255, 0, 0}));
  EXPECT_EQ(PhaseStateColor(5), (TTimelineColor{255, 128, 0}));
  EXPECT_EQ(PhaseStateColor(8), (TTimelineColor{0, 150, 40}));
  EXPECT_EQ(PhaseStateColor(9), (TTimelineColor{255, 255, 0}));
  EXPECT_EQ(PhaseStateColor(12), (TTimelineColor{0, 0, 0}));
  EXPECT_FALSE(PhaseStateColor(13));
  EXPECT_EQ(BlendToWhite({255, 128, 0}, 0.5), (TTimelineColor{255, 192, 128}));  // 191.5 -> 192, 127.5 -> 128
  EXPECT_EQ(BlendToWhite({1, 3, 5}, 0.5), (TTimelineColor{128, 129, 130}));      // 128, 129, 130
  EXPECT_EQ(BlendToWhite({0, 150, 40}, 0.0), (TTimelineColor{0, 150, 40}));
}

// Huge, negative, infinite and NaN periods, durations, mark times, jump times, light indices and
// play time must not push any coordinate past ±TimelineMaxCoordinate. The 1e30 s period clamps the
// width to exactly that limit.
TEST(Timeline, TypedNumbersNeverMakeThePictureUnbounded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TAmpelGroup group = OneLight(1e30f, {{1e30f, 0}, {-1e30f, 6}, {nan, 9}});
  group.Marks = {TAmpelMark{0, inf, 1e20f, false}, TAmpelMark{2000000000, -1e30f, nan, false},
                 TAmpelMark{-2000000000, nan, -inf, false}};
  TTimelineRecorder recorder;
  DrawTimeline(group, TCurrentLight{0, 0, 0}, recorder, inf);
  EXPECT_EQ(recorder.Width, TimelineMaxCoordinate);
  for (const TTimelinePrimitive& p : recorder.Primitives) {
    for (int c : {p.X1, p.Y1, p.X2, p.Y2}) {
      EXPECT_LE(c, TimelineMaxCoordinate) << Describe(p);
      EXPECT_GE(c, -TimelineMaxCoordinate) << Describe(p);
    }
  }
  // Non-finite times draw as 0 s.
  TAmpelGroup nanGroup = OneLight(nan, {});
  nanGroup.Marks = {TAmpelMark{0, nan, -1, false}};
  DrawTimeline(nanGroup, TCurrentLight{}, recorder);
  // The NaN period yields the 585 minimum width, the same as a 0 s period.
  EXPECT_EQ(recorder.Width, 585);
  EXPECT_EQ(Describe(recorder.Primitives.back()), Describe(Line(300, 0, 300, 31, StopMarkColor, 1)));
  // Infinity maps to 0 s (x 300) just like NaN, whereas a large finite time clamps at the limit on
  // its own side.
  EXPECT_EQ(TimelineX(inf), 300);
  EXPECT_EQ(TimelineX(1e12), TimelineMaxCoordinate);
  EXPECT_EQ(TimelineX(-1e12), -TimelineMaxCoordinate);
}

// The height stops at TimelineMaxCoordinate. Fewer than 1200 primitives for 5000 lights means that
// most lights draw nothing at all.
TEST(Timeline, ManyLightsKeepTheHeightBounded) {
  TAmpelGroup group;
  group.Lights.resize(5000);
  TTimelineRecorder recorder;
  DrawTimeline(group, TCurrentLight{}, recorder);
  EXPECT_EQ(recorder.Height, TimelineMaxCoordinate);
  EXPECT_LT(recorder.Primitives.size(), 1200u);
}

}  // namespace
}  // namespace zarv::tools::objedit
