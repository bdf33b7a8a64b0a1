/*
 * Turns a traffic-light group into drawing primitives that a recorder collects in painting order,
 * so later primitives cover earlier ones. DrawTimeline sizes the recorder from the group, empties
 * it and lays down a white background. It then draws one row per light (the name, then a rectangle
 * per phase), then every mark, and last the optional play-time line. Seconds become columns
 * through PixelsOf and TimelineX, and every coordinate passes through ClampedPixel, which turns
 * non-finite values into 0 and keeps results within plus or minus TimelineMaxCoordinate. The
 * recorder methods only append primitives and keep no other state.
 */
#include "tools/objedit/core/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

namespace {

constexpr int NameX = 15;
constexpr int NameDy = 10;
constexpr int StateTextOffset = 1;
constexpr int ArrowSize = 7;
constexpr int CurrentMarkPenWidth = 2;
constexpr int PlayTimePenWidth = 2;
constexpr double OtherPhasesFraction = 0.5;

// NaN and infinities become 0, so no later rounding or cast sees them.
double FiniteOrZero(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// Halves to even, as the designer canvas rounds; always within the coordinate range.
int ClampedPixel(double value) {
  const double clamped = std::clamp(FiniteOrZero(value), -static_cast<double>(TimelineMaxCoordinate),
                                    static_cast<double>(TimelineMaxCoordinate));
  return static_cast<int>(std::nearbyint(clamped));
}

double PixelsOf(double seconds) {
  // This is not clamped here; callers pass the result through ClampedPixel. With the default
  // rounding mode, 2.25 s gives 22.5, which rounds to 22.
  return std::nearbyint(TimelinePixelsPerSecond * FiniteOrZero(seconds));
}

uint8_t BlendChannel(uint8_t channel, double fraction) {
  // A fraction of 0 keeps the channel and 1 gives 255. At 0.5 a channel of 0 gives 127.5, which
  // rounds to 128, so red (255, 0, 0) becomes (255, 128, 128). The clamp keeps fractions outside 0
  // .. 1 within a byte.
  const double blended = channel * (1.0 - fraction) + 255.0 * fraction;
  return static_cast<uint8_t>(std::clamp(std::nearbyint(blended), 0.0, 255.0));
}

void DrawLightRow(const TAmpelGroup& group, int lightNumber, const TCurrentLight& current, int width,
                  TTimelineRecorder& recorder) {
  const TAmpel& light = group.Lights[lightNumber];
  // Rows are 30 pixels apart, so light 2 starts at y 60.
  const int y = ClampedPixel(static_cast<double>(TimelineRowHeight) * lightNumber);
  const bool isCurrentLight = lightNumber == current.Light;
  recorder.Text(NameX, ClampedPixel(y + NameDy), IntToStr(lightNumber) + ": " + light.Name, TimelineBlack,
                TimelineWhite, isCurrentLight);

  // The name was written on white, which is what a phase of an unknown state keeps.
  TTimelineColor color = TimelineWhite;
  int x = TimelineNamesWidth;
  for (size_t i = 0; i < light.Phases.size(); ++i) {
    const TAmpelPhase& phase = light.Phases[i];
    const bool last = i + 1 == light.Phases.size();
    // Only the last phase ignores its duration and runs to the picture's right edge. The others
    // span round(10 x duration): 2.5 s starting at x 300 ends at 325.
    const int right = last ? width - 1 : ClampedPixel(x + PixelsOf(phase.Duration));
    // A state with no colour keeps the previous phase's colour.
    if (const std::optional<TTimelineColor> stateColor = PhaseStateColor(phase.State)) color = *stateColor;
    const bool isCurrentPhase = isCurrentLight && static_cast<int>(i) == current.Phase;
    // Only the current phase of the current light gets its full colour; every other phase is
    // blended half-way towards white.
    const TTimelineColor fill = BlendToWhite(color, isCurrentPhase ? 0.0 : OtherPhasesFraction);
    // The +1 on the right and bottom makes each outline cover its right and bottom border pixels,
    // so neighbouring phases and rows share one border line.
    recorder.Rectangle(x, y, ClampedPixel(right + 1.0), ClampedPixel(y + TimelineRowHeight + 1.0),
                       TimelineBlack, fill);
    recorder.Text(ClampedPixel(x + static_cast<double>(StateTextOffset)),
                  ClampedPixel(y + static_cast<double>(StateTextOffset)), IntToStr(phase.State),
                  TimelineBlack, fill, false);
    // Each phase starts where the previous one ended, so durations add up; phases beyond the
    // largest coordinate collapse onto it.
    x = right;
  }
}

void DrawMark(const TAmpelMark& mark, bool isCurrent, int height, TTimelineRecorder& recorder) {
  const int penWidth = isCurrent ? CurrentMarkPenWidth : 1;
  // A negative jump time makes a stop mark, drawn as a single line in the stop colour.
  const bool isJump = mark.JumpTime >= 0;
  const int x = TimelineX(mark.Time);
  recorder.Line(x, 0, x, height, isJump ? JumpMarkColor : StopMarkColor, penWidth);
  if (!isJump) return;
  const int xj = TimelineX(mark.JumpTime);
  recorder.Line(xj, 0, xj, height, JumpMarkColor, penWidth);
  if (!isCurrent) return;
  // The arrow sits in the middle of the mark's light row: light 1 gives 30 x 1.5 = 45.
  const int y = ClampedPixel(std::nearbyint(TimelineRowHeight * (static_cast<double>(mark.Light) + 0.5)));
  // For forward jumps d is 7, for backward ones -7. The two strokes from (xj, y) back to (xj - d,
  // y - d) and (xj - d, y + d) form a head pointing along the jump.
  const int d = mark.JumpTime >= mark.Time ? ArrowSize : -ArrowSize;
  recorder.Line(x, y, xj, y, JumpMarkColor, 1);
  recorder.Line(xj, y, ClampedPixel(static_cast<double>(xj) - d), ClampedPixel(static_cast<double>(y) - d),
                JumpMarkColor, 1);
  recorder.Line(xj, y, ClampedPixel(static_cast<double>(xj) - d), ClampedPixel(static_cast<double>(y) + d),
                JumpMarkColor, 1);
}

}  // namespace

void TTimelineRecorder::Rectangle(int x1, int y1, int x2, int y2, TTimelineColor outline,
                                  TTimelineColor fill) {
  TTimelinePrimitive primitive;
  primitive.Kind = TTimelinePrimitiveKind::Rectangle;
  primitive.X1 = x1;
  primitive.Y1 = y1;
  primitive.X2 = x2;
  primitive.Y2 = y2;
  primitive.Pen = outline;
  primitive.Brush = fill;
  Primitives.push_back(primitive);
}

void TTimelineRecorder::Line(int x1, int y1, int x2, int y2, TTimelineColor color, int penWidth) {
  TTimelinePrimitive primitive;
  primitive.Kind = TTimelinePrimitiveKind::Line;
  primitive.X1 = x1;
  primitive.Y1 = y1;
  primitive.X2 = x2;
  primitive.Y2 = y2;
  primitive.Pen = color;
  primitive.PenWidth = penWidth;
  Primitives.push_back(primitive);
}

void TTimelineRecorder::Text(int x, int y, const std::string& text, TTimelineColor color,
                             TTimelineColor background, bool bold) {
  TTimelinePrimitive primitive;
  primitive.Kind = TTimelinePrimitiveKind::Text;
  primitive.X1 = x;
  primitive.Y1 = y;
  // Text has no extent, so its end point repeats the anchor.
  primitive.X2 = x;
  primitive.Y2 = y;
  primitive.Pen = color;
  primitive.Brush = background;
  primitive.Text = text;
  primitive.Bold = bold;
  Primitives.push_back(primitive);
}

std::optional<TTimelineColor> PhaseStateColor(int state) {
  // Each colour covers three states: 0-2 red, 3-5 orange, 6-8 green and 9-11 yellow, with 12 drawn
  // black.
  if (state < 0 || state > 12) return std::nullopt;
  if (state <= 2) return TTimelineColor{255, 0, 0};
  if (state <= 5) return TTimelineColor{255, 128, 0};
  if (state <= 8) return TTimelineColor{0, 150, 40};
  if (state <= 11) return TTimelineColor{255, 255, 0};
  return TTimelineColor{0, 0, 0};
}

TTimelineColor BlendToWhite(TTimelineColor color, double fraction) {
  return TTimelineColor{BlendChannel(color.R, fraction), BlendChannel(color.G, fraction),
                        BlendChannel(color.B, fraction)};
}

int TimelineX(double seconds) {
  return ClampedPixel(PixelsOf(seconds) + TimelineNamesWidth);
}

int TimelineWidth(const TAmpelGroup& group) {
  // A period of 60 s gives 600 + 300 + 1 = 901; a period of 20 s wants 501 and is raised to the
  // minimum of 585.
  const double wanted = PixelsOf(group.CompletePeriod) + TimelineNamesWidth + 1;
  return std::clamp(ClampedPixel(wanted), TimelineMinimumWidth, TimelineMaxCoordinate);
}

int TimelineHeight(const TAmpelGroup& group) {
  // One row per light plus the closing line: 3 lights give 91, no lights give 1.
  const double wanted = static_cast<double>(TimelineRowHeight) * static_cast<double>(group.Lights.size()) + 1;
  return std::clamp(ClampedPixel(wanted), 1, TimelineMaxCoordinate);
}

void DrawTimeline(const TAmpelGroup& group, const TCurrentLight& current, TTimelineRecorder& recorder,
                  std::optional<double> playTime) {
  recorder.Width = TimelineWidth(group);
  recorder.Height = TimelineHeight(group);
  // Clearing first lets a recorder be reused; afterwards it holds only this picture.
  recorder.Primitives.clear();
  recorder.Rectangle(0, 0, recorder.Width, recorder.Height, TimelineWhite, TimelineWhite);
  // Rows below the largest picture would only be clamped onto its last line.
  const size_t drawnRows =
      std::min(group.Lights.size(), static_cast<size_t>(TimelineMaxCoordinate / TimelineRowHeight + 1));
  for (size_t n = 0; n < drawnRows; ++n) {
    DrawLightRow(group, static_cast<int>(n), current, recorder.Width, recorder);
  }
  // Marks are drawn after all rows so their lines lie on top; a current.Mark of -1 matches none of
  // them.
  for (size_t m = 0; m < group.Marks.size(); ++m) {
    DrawMark(group.Marks[m], static_cast<int>(m) == current.Mark, recorder.Height, recorder);
  }
  // The play-time line is drawn last, above everything else.
  if (playTime) {
    const int x = TimelineX(*playTime);
    recorder.Line(x, 0, x, recorder.Height, PlayTimeColor, PlayTimePenWidth);
  }
}

}  // namespace zarv::tools::objedit
