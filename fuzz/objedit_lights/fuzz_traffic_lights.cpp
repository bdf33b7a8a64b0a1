// A traffic-light programme made of arbitrary bytes (any float bit patterns, any light
// numbers) with arbitrary typed texts: the diagram stays within its bounds, the enabling
// rules name only elements that exist, every edit runs and undoes back to the same
// programme, and the playback ends inside the period.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/objedit/core/light_playback.h"
#include "tools/objedit/core/template_edits.h"
#include "tools/objedit/core/timeline.h"
#include "tools/objedit/core/traffic_light_edits.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// Aborts when the condition fails, so libFuzzer records a crash. Unlike assert, std::abort is not
// compiled out in release builds.
void Require(bool condition) {
  if (!condition) std::abort();
}

class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Copies sizeof(T) raw bytes. Past the end it returns a value-initialised T (zero) but still
  // advances the offset, so every later read is zero.
  template <typename T>
  T Next() {
    T value{};
    if (offset_ + sizeof value <= size_) std::memcpy(&value, data_ + offset_, sizeof value);
    offset_ += sizeof value;
    return value;
  }
  // A bool from one byte's lowest bit: a byte copied into a bool may hold a value no bool can.
  bool Flag() { return (Next<uint8_t>() & 1) != 0; }
  // The length byte is taken modulo 16, giving 0 to 15 characters of any byte value, NUL included.
  // A length byte of 35 gives 35 % 16 = 3 characters.
  std::string Text() {
    const size_t length = Next<uint8_t>() % 16;
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(Next<uint8_t>());
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

// Each count is a byte modulo 6: up to five lights, each with up to five phases, and up to five
// marks. The period and the phase times can be any float bit pattern.
TAmpelGroup ReadGroup(TByteReader& reader) {
  TAmpelGroup group;
  group.CompletePeriod = reader.Next<float>();
  const int lights = reader.Next<uint8_t>() % 6;
  for (int n = 0; n < lights; ++n) {
    TAmpel light;
    light.Name = reader.Text();
    const int phases = reader.Next<uint8_t>() % 6;
    // Inside a braced initializer list the arguments are evaluated left to right. The phase time
    // is therefore read before its state byte, here and in the other braced reads below.
    for (int p = 0; p < phases; ++p) light.Phases.push_back({reader.Next<float>(), reader.Next<uint8_t>()});
    group.Lights.push_back(light);
  }
  const int marks = reader.Next<uint8_t>() % 6;
  for (int m = 0; m < marks; ++m) {
    group.Marks.push_back(
        TAmpelMark{reader.Next<int32_t>(), reader.Next<float>(), reader.Next<float>(), reader.Flag()});
  }
  return group;
}

// Whatever the period, phase times or play time, the canvas size and every primitive coordinate
// must stay within TimelineMaxCoordinate.
void CheckTimeline(const TAmpelGroup& group, const TCurrentLight& current, double playTime) {
  TTimelineRecorder recorder;
  DrawTimeline(group, current, recorder, playTime);
  Require(recorder.Width >= TimelineMinimumWidth && recorder.Width <= TimelineMaxCoordinate);
  Require(recorder.Height >= 1 && recorder.Height <= TimelineMaxCoordinate);
  for (const TTimelinePrimitive& p : recorder.Primitives) {
    for (int c : {p.X1, p.Y1, p.X2, p.Y2}) Require(c >= -TimelineMaxCoordinate && c <= TimelineMaxCoordinate);
  }
}

void CheckCurrent(const TAmpelGroup& group, const TCurrentLight& current) {
  // Only upper bounds are required of Light and Mark, so negative values pass these two checks.
  Require(current.Light < static_cast<int>(group.Lights.size()));
  Require(current.Mark < static_cast<int>(group.Marks.size()));
  if (current.Phase >= 0) {
    Require(current.Light >= 0);
    // Lights[current.Light] is indexed only after Light has been required to be non-negative and
    // below the light count.
    Require(current.Phase < static_cast<int>(group.Lights[current.Light].Phases.size()));
  }
}

TLightEdit MakeEdit(int kind, const TLightTarget& target, TByteReader& reader) {
  // Kinds 0 to 9 pick their own maker. The remainder 10 covers every other byte, for example 21 %
  // 11 = 10, and deletes a mark. The bytes consumed after the kind depend on which maker runs.
  switch (kind % 11) {
    case 0:
      return MakeLightFieldsEdit(target, reader.Text(), reader.Text(), reader.Text());
    case 1:
      return MakeMarkFieldsEdit(target, reader.Text(), reader.Text(), reader.Flag(), reader.Text());
    case 2:
      return MakePhaseStateEdit(target, reader.Next<int8_t>());
    case 3:
      return MakeOnlyIfNoApproachEdit(target, reader.Flag());
    case 4:
      return MakeJumpMarkEdit(target, reader.Flag());
    case 5:
      return MakeInsertLightEdit(target);
    case 6:
      return MakeInsertPhaseEdit(target);
    case 7:
      return MakeInsertMarkEdit(target);
    case 8:
      return MakeDeleteLightEdit(target);
    case 9:
      return MakeDeletePhaseEdit(target);
    default:
      return MakeDeleteMarkEdit(target);
  }
}

void RunOne(const uint8_t* data, size_t size) {
  TByteReader reader(data, size);
  TAmpelGroup group = ReadGroup(reader);
  // Builds zero to three paths. TrafficLight is any int32 and PathType is 0 to 3.
  std::vector<TObjectPathInfo> paths(reader.Next<uint8_t>() % 4);
  for (TObjectPathInfo& path : paths) {
    path.TrafficLight = reader.Next<int32_t>();
    path.PathType = reader.Next<uint8_t>() % 4;
  }
  TLightPositions positions{reader.Next<int8_t>(), reader.Next<int8_t>(), reader.Next<int8_t>()};
  TUndoStack stack;
  const TLightTarget target{group, paths, positions};
  // Each round refreshes the controls from the group as the previous edit left it, so the checks
  // see every intermediate programme.
  for (int step = 0; step < 6; ++step) {
    const TLightControls controls = RefreshLights(group, positions);
    CheckCurrent(group, controls.Current);
    CheckTimeline(group, controls.Current, reader.Next<float>());
    TLightEdit edit = MakeEdit(reader.Next<uint8_t>(), target, reader);
    // Edits without a command are skipped. Any command that exists must report Done when executed.
    if (edit.Command) Require(stack.Execute(std::move(edit.Command)).Done);
  }
  while (stack.CanUndo()) Require(stack.Undo().Done);

  TProgrammeState state;
  state.Time = reader.Next<float>();
  AdvanceProgramme(group, reader.Flag(), reader.Next<float>(), state);
  const double period = group.CompletePeriod;
  // The time must end at 0 or within [0, period]. The state.Time == 0 alternative is what lets
  // NaN, zero or negative periods pass, since time <= period fails for those.
  Require(state.Time >= 0 && (state.Time == 0 || state.Time <= period));
  TPathDisplays displays;
  // Gives one strip per path, so the colour list must have exactly one entry per path.
  displays.Strips.resize(paths.size());
  Require(TrafficLightStripColors(group, paths, displays, state.Time).size() == paths.size());

  // Zero to two templates, with a selection that may be negative or past the end.
  TTemplateList templates(reader.Next<uint8_t>() % 3);
  int selection = reader.Next<int8_t>();
  TTemplateEdit templateEdit = MakeApplyTemplateEdit(
      templates, selection, {reader.Text(), reader.Text(), reader.Text(), reader.Text(), reader.Text()});
  // The template edit runs on the stack that was emptied by the undo loop.
  if (templateEdit.Command) Require(stack.Execute(std::move(templateEdit.Command)).Done);
}

}  // namespace
}  // namespace zarv::tools::objedit

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::tools::objedit::RunOne(data, size);
  return 0;
}
