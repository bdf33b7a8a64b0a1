// The traffic-light programme as a diagram: one row per light with its phases in their
// state colours, the stop and jump marks, the jump of the current mark and, while the
// programme plays, the time line. DrawTimeline emits drawing primitives to a recorder;
// the window paints them with its canvas, tests compare them.
//
// Rectangles and lines follow the designer canvas: a rectangle from (X1, Y1) to (X2, Y2)
// covers the pixels X1 .. X2 - 1 and Y1 .. Y2 - 1 (outline inside), a line runs from its
// start up to, not including, its end point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/objects/scenery/compl_map_obj.h"
#include "tools/common/namespaces.h"
#include "tools/objedit/core/traffic_light_edits.h"

namespace zarv::tools::objedit {

struct TTimelineColor {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  bool operator==(const TTimelineColor&) const = default;
};

enum class TTimelinePrimitiveKind { Rectangle, Line, Text };

struct TTimelinePrimitive {
  TTimelinePrimitiveKind Kind = TTimelinePrimitiveKind::Line;
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;  // rectangles and lines
  int Y2 = 0;
  TTimelineColor Pen;    // outline, line or text colour
  TTimelineColor Brush;  // rectangle fill, text background
  int PenWidth = 1;
  std::string Text;  // Windows-1252
  bool Bold = false;
  bool operator==(const TTimelinePrimitive&) const = default;
};

// Receives the picture: its size first, then the primitives in drawing order.
class TTimelineRecorder {
 public:
  int Width = 0;
  int Height = 0;
  std::vector<TTimelinePrimitive> Primitives;

  void Rectangle(int x1, int y1, int x2, int y2, TTimelineColor outline, TTimelineColor fill);
  void Line(int x1, int y1, int x2, int y2, TTimelineColor color, int penWidth);
  void Text(int x, int y, const std::string& text, TTimelineColor color, TTimelineColor background,
            bool bold);
};

// Layout of the diagram.
constexpr int TimelinePixelsPerSecond = 10;
constexpr int TimelineNamesWidth = 300;
constexpr int TimelineRowHeight = 30;
constexpr int TimelineMinimumWidth = 585;
// No picture or coordinate grows beyond this, whatever period or time was typed.
constexpr int TimelineMaxCoordinate = 32767;

constexpr TTimelineColor TimelineWhite{255, 255, 255};
constexpr TTimelineColor TimelineBlack{0, 0, 0};
constexpr TTimelineColor JumpMarkColor{0, 0, 200};
constexpr TTimelineColor StopMarkColor{200, 0, 0};
constexpr TTimelineColor PlayTimeColor{255, 0, 255};

// The colour of a phase state (0 .. 12); none above 12 (the drawing keeps the previous one).
std::optional<TTimelineColor> PhaseStateColor(int state);
// Every channel blended towards white: c x (1 - f) + 255 x f, halves rounded to even.
TTimelineColor BlendToWhite(TTimelineColor color, double fraction);
// Seconds to a pixel column: round(10 x seconds) + 300, non-finite as 0, clamped.
int TimelineX(double seconds);
// The picture's size for the system.
int TimelineWidth(const engine::TAmpelGroup& group);
int TimelineHeight(const engine::TAmpelGroup& group);

// Draws the diagram for the current elements; with playTime, the time line at that
// programme time on top.
void DrawTimeline(const engine::TAmpelGroup& group, const TCurrentLight& current, TTimelineRecorder& recorder,
                  std::optional<double> playTime = std::nullopt);

}  // namespace zarv::tools::objedit
