/*
 * Turns a street cross-section file into the text of a spline definition and writes it. Loading
 * clears the street and parses keyword blocks into TLane entries in file order. CollectTextures
 * then numbers the distinct textures, and LayoutStreet places the strips side by side with the
 * centre marker at x = 0 and merges neighbours of equal height. SplineText checks every strip
 * before it produces the sections. CompileStreetFile runs these steps in that order, and the first
 * error is shown through ShowCompileError and ends the compile.
 */
#include "engine/splines/street_compiler.h"

#include <cmath>

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// The compiler stops at the first error; the program shows it to the user.
void ShowCompileError(const std::string& text) {
  ReportToUser({ReportTopic::StreetCompile, ReportSeverity::Error, "", 0, text});
}

// Reads the eight values of a sidewalk block in order and drops two trailing numbers. Sidewalks
// read after [middle] are mirrored and forward, those before are unmirrored and backward, and
// every sidewalk gets a kerb.
TLane ReadSidewalk(TKeywordReader& reader, bool middleSeen) {
  TLane lane;
  lane.Texture = reader.ReadText();
  lane.TextureLength = reader.ReadFloat();
  lane.URight = reader.ReadFloat();
  lane.ULeft = reader.ReadFloat();
  lane.Width = reader.ReadFloat();
  lane.Height = reader.ReadFloat();
  lane.PathU = reader.ReadFloat();
  lane.PathUWidth = reader.ReadFloat();
  reader.ReadFloat();
  reader.ReadFloat();
  // A sidewalk right of the centre line shows its texture the other way round.
  lane.Mirrored = middleSeen;
  lane.HasKerb = true;
  lane.IsSidewalk = true;
  lane.HasPath = lane.PathUWidth > 0;
  lane.Backward = !middleSeen;
  return lane;
}

TLane ReadLane(TKeywordReader& reader, bool middleSeen) {
  TLane lane;
  lane.Texture = reader.ReadText();
  lane.TextureLength = reader.ReadFloat();
  lane.URight = reader.ReadFloat();
  lane.ULeft = reader.ReadFloat();
  // Only the exact text "1" mirrors a lane; any other text, "1.0" included, leaves it unmirrored.
  lane.Mirrored = reader.ReadText() == "1";
  lane.Width = reader.ReadFloat();
  lane.Height = reader.ReadFloat();
  lane.PathU = reader.ReadFloat();
  lane.PathUWidth = reader.ReadFloat();
  lane.HasKerb = false;
  lane.IsSidewalk = false;
  lane.HasPath = lane.PathUWidth > 0;
  lane.Backward = !middleSeen;
  return lane;
}

// A grass strip is two mirrored halves, so its texture is symmetric about its centre.
void ReadGrassStrip(TKeywordReader& reader, TStreet& street) {
  TLane half;
  half.Texture = reader.ReadText();
  half.TextureLength = reader.ReadFloat();
  half.URight = reader.ReadFloat();
  half.ULeft = reader.ReadFloat();
  // Each half gets half the given width but the whole u range.
  half.Width = reader.ReadFloat() / 2;
  half.Height = reader.ReadFloat();
  reader.ReadFloat();
  half.HasKerb = true;
  half.HasPath = false;
  half.IsSidewalk = false;
  half.Backward = false;
  half.PathU = 0;
  half.PathUWidth = 0;

  const int32_t firstIndex = static_cast<int32_t>(street.Lanes.size());
  half.Mirrored = true;
  street.Lanes.push_back(half);
  half.Mirrored = false;
  street.Lanes.push_back(half);
  // A grass strip right after the centre marker is split by the centre line.
  if (street.MiddleIndex == firstIndex) street.MiddleIndex = firstIndex + 1;
}

// Lines that are not one of the four keywords are skipped, so any text parses. A value that fails
// to convert ends the read through EConvertError, which LoadStreetFromText catches; otherwise the
// result is always true.
bool ReadStreet(TStreet& street, TKeywordReader& reader) {
  bool middleSeen = false;
  std::string line;
  while (reader.NextLine(line)) {
    if (line == "[sidewalk]") {
      street.Lanes.push_back(ReadSidewalk(reader, middleSeen));
    } else if (line == "[lane]") {
      street.Lanes.push_back(ReadLane(reader, middleSeen));
    } else if (line == "[grassstrip]") {
      ReadGrassStrip(reader, street);
    } else if (line == "[middle]") {
      middleSeen = true;
      // MiddleIndex is the number of strips read before the marker; a later [middle] overwrites it
      // while middleSeen stays set.
      street.MiddleIndex = static_cast<int32_t>(street.Lanes.size());
    }
  }
  return true;
}

void StartStreet(TStreet& street) {
  street.Lanes.clear();
  street.TextureNames.clear();
  street.StreetHeights.clear();
  // -1 means no centre marker, which makes LayoutStreet start the first strip at x = 0.
  street.MiddleIndex = -1;
}

// --- Writing --------------------------------------------------------------------------

const char* const DashLine = "---------------------------";

// Texture repeats per metre of street: what the definition stores as v of each point.
// Numbers are kept as the 32-bit floats the definition reads back.
float RepeatsPerMetre(const TLane& lane) {
  // Example: a texture length of 4 gives 0.25; a length of 0 gives infinity, which StripProblem
  // rejects before anything is written.
  return 1.0f / lane.TextureLength;
}

class SplineTextWriter {
 public:
  void Line(std::string_view text) {
    text_.append(text);
    text_.append("\r\n");
  }
  void Number(double value) { Line(FloatToStrFixed(value, 3)); }
  void Blank() { Line(""); }
  void Section(std::string_view heading) {
    Line(DashLine);
    Line(heading);
    Line(DashLine);
    Blank();
  }
  void ProfilePoint(double x, double y, std::string_view u, double v) {
    Line("[profilepnt]");
    Number(x);
    Number(y);
    Line(u);
    Number(v);
    Blank();
  }
  // Writes one profile of two points with the strip's texture index; both points share the strip's
  // repeats per metre as v.
  void Profile(const TLane& lane, double x1, double y1, std::string_view u1, double x2, double y2,
               std::string_view u2) {
    const float v = RepeatsPerMetre(lane);
    Line("[profile]");
    Line(IntToStr(lane.TextureIndex));
    Blank();
    ProfilePoint(x1, y1, u1, v);
    ProfilePoint(x2, y2, u2, v);
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string Fixed3(double value) {
  return FloatToStrFixed(value, 3);
}

// The upper or lower end of a kerb face sits at this u of the strip's texture.
const char* const KerbU = "0.995";

const char* LaneHeading(const TLane& lane) {
  // HasPath is tested first, so any strip without a path, lane or sidewalk, is headed as a grass
  // strip.
  if (!lane.HasPath) return "Grass strip:";
  if (lane.IsSidewalk) return lane.Mirrored ? "Right sidewalk:" : "Left sidewalk:";
  return "Lane:";
}

float PathWidth(const TLane& lane) {
  // Converts the path u width into metres by the strip's metres per u: width 3 over u 0 to 1 with
  // a path u width of 0.5 gives 1.5.
  return std::fabs(lane.PathUWidth * lane.Width / (lane.URight - lane.ULeft));
}

const char* PathKind(const TLane& lane) {
  return lane.IsSidewalk ? "1" : "0";
}

const char* PathDirection(const TLane& lane) {
  if (lane.IsSidewalk) return "2";
  return lane.Backward ? "1" : "0";
}

void WriteLaneProfiles(SplineTextWriter& out, const TStreet& street, size_t i) {
  const TLane& lane = street.Lanes[i];
  const bool hasPrevious = i > 0;
  const bool hasNext = i + 1 < street.Lanes.size();
  // A mirrored strip writes its kerb face on its left edge before its surface, and its surface
  // runs from u right to u left. An unmirrored strip writes its surface first and its kerb face on
  // its right edge. A vertical kerb face joins the neighbour's height to this strip's, and is
  // written only when the strip has a kerb, the neighbour exists and the heights differ exactly.
  if (lane.Mirrored) {
    if (lane.HasKerb && hasPrevious && street.Lanes[i - 1].Height != lane.Height) {
      out.Profile(lane, lane.XLeft, street.Lanes[i - 1].Height, KerbU, lane.XLeft, lane.Height,
                  Fixed3(lane.URight));
    }
    out.Profile(lane, lane.XLeft, lane.Height, Fixed3(lane.URight), lane.XRight, lane.Height,
                Fixed3(lane.ULeft));
  } else {
    out.Profile(lane, lane.XLeft, lane.Height, Fixed3(lane.ULeft), lane.XRight, lane.Height,
                Fixed3(lane.URight));
    if (lane.HasKerb && hasNext && street.Lanes[i + 1].Height != lane.Height) {
      out.Profile(lane, lane.XRight, lane.Height, Fixed3(lane.URight), lane.XRight,
                  street.Lanes[i + 1].Height, KerbU);
    }
  }
}

// Every number a strip writes must be finite; a texture length of 0 or a path on a strip
// whose u range is empty would put "INF" or "NAN" into the definition, which no loader reads.
std::string StripProblem(const TStreet& street) {
  // Checks strips in order and returns the first message, numbering strips from 1; an empty result
  // means every strip may be written. It reads XLeft, XRight and PathX, so LayoutStreet must have
  // run.
  for (size_t i = 0; i < street.Lanes.size(); ++i) {
    const TLane& lane = street.Lanes[i];
    const std::string strip =
        "Strip " + IntToStr(static_cast<long long>(i) + 1) + " (\"" + lane.Texture + "\")";
    if (lane.TextureLength == 0) return strip + " has a texture length of 0!";
    // Catches a length so small that 1 over it overflows a float, for example 1e-39, and a length
    // that is NaN.
    if (!std::isfinite(RepeatsPerMetre(lane))) return strip + " has a number out of range!";
    if (lane.HasPath && lane.URight == lane.ULeft) return strip + " has a path but the same u on both edges!";
    // PathX is checked only for strips with a path: LayoutStreet computes it for every strip, and
    // on a strip without a path it may be infinite but is never written.
    if (lane.HasPath && (!std::isfinite(lane.PathX) || !std::isfinite(PathWidth(lane)))) {
      return strip + " has a number out of range!";
    }
    const float numbers[] = {lane.XLeft, lane.XRight, lane.Height, lane.ULeft, lane.URight};
    for (float value : numbers) {
      if (!std::isfinite(value)) return strip + " has a number out of range!";
    }
  }
  return {};
}

}  // namespace

std::string StreetOpenErrorText(std::string_view fileName) {
  return "The file \"" + std::string(fileName) + "\" could not be loaded!";
}

std::string StreetReadErrorText(std::string_view fileName) {
  return "In \"" + std::string(fileName) + "\" there was an error!";
}

bool LoadStreetFromText(TStreet& street, std::string_view fileName, std::string_view text) {
  // The street is cleared first, so after a failed read it holds only the strips parsed before the
  // bad value.
  StartStreet(street);
  TKeywordReader reader;
  reader.OpenText(text);
  try {
    return ReadStreet(street, reader);
  } catch (const EConvertError&) {
    ShowCompileError(StreetReadErrorText(fileName));
    return false;
  }
}

bool LoadStreet(TStreet& street, std::string_view fileName) {
  StartStreet(street);
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes)) {
    ShowCompileError(StreetOpenErrorText(fileName));
    return false;
  }
  return LoadStreetFromText(street, fileName, bytes);
}

bool CollectTextures(TStreet& street) {
  street.TextureNames.clear();
  for (TLane& lane : street.Lanes) {
    int32_t index = -1;
    // Linear search by exact name. Example: textures a, b, a give the names a and b and the
    // indices 0, 1, 0.
    for (size_t t = 0; t < street.TextureNames.size(); ++t) {
      if (street.TextureNames[t] == lane.Texture) {
        index = static_cast<int32_t>(t);
        break;
      }
    }
    if (index < 0) {
      index = static_cast<int32_t>(street.TextureNames.size());
      street.TextureNames.push_back(lane.Texture);
    }
    lane.TextureIndex = index;
  }
  return true;
}

bool LayoutStreet(TStreet& street) {
  float a = 0;
  // Starts at minus the width of all strips before the centre marker, so the marker lands at x =
  // 0. Example: widths 2 and 3 before the marker and 3 after place the strips at -5 to -3, -3 to 0
  // and 0 to 3.
  for (int32_t i = 0; i < street.MiddleIndex && i < static_cast<int32_t>(street.Lanes.size()); ++i) {
    a -= street.Lanes[i].Width;
  }
  for (TLane& lane : street.Lanes) {
    lane.XLeft = a;
    // f is where the path u lies within the strip's u range, and a mirrored strip measures it from
    // the right edge. Example: XLeft 0, width 4, u 0 to 1 and path u 0.25 give PathX 1, or 3 when
    // mirrored.
    const float f = (lane.PathU - lane.ULeft) / (lane.URight - lane.ULeft);
    lane.PathX = a + f * lane.Width;
    a = a + lane.Width;
    if (lane.Mirrored) lane.PathX = a - f * lane.Width;
    lane.XRight = a;
  }

  street.StreetHeights.clear();
  for (const TLane& lane : street.Lanes) {
    // Only neighbouring strips of exactly equal height merge into one run; the same height after a
    // different one starts a new run.
    if (street.StreetHeights.empty() || street.StreetHeights.back().Height != lane.Height) {
      street.StreetHeights.push_back({lane.XLeft, lane.XRight, lane.Height});
    } else {
      street.StreetHeights.back().XRight = lane.XRight;
    }
  }
  return true;
}

TResult<std::string> SplineText(const TStreet& street) {
  const std::string problem = StripProblem(street);
  if (!problem.empty()) return TReport{ReportTopic::StreetCompile, ReportSeverity::Error, "", 0, problem};

  SplineTextWriter out;
  out.Line("File created with Strelvo v" + Fixed3(1.0));
  out.Blank();
  out.Section("      Height Profiles");
  for (const TStreetHeight& height : street.StreetHeights) {
    out.Line("[heightprofile]");
    out.Number(height.XLeft);
    out.Number(height.XRight);
    out.Number(height.Height);
    out.Number(height.Height);
    out.Blank();
  }

  out.Section("         Textures");
  for (const std::string& name : street.TextureNames) {
    out.Line("[texture]");
    out.Line(name);
    out.Blank();
  }

  out.Section("     Graphical Lanes");
  for (size_t i = 0; i < street.Lanes.size(); ++i) {
    out.Line(LaneHeading(street.Lanes[i]));
    out.Blank();
    WriteLaneProfiles(out, street, i);
  }

  out.Section("          Paths");
  for (const TLane& lane : street.Lanes) {
    if (!lane.HasPath) continue;
    out.Line("[path]");
    out.Line(PathKind(lane));
    out.Number(lane.PathX);
    out.Number(lane.Height);
    out.Number(PathWidth(lane));
    out.Line(PathDirection(lane));
    out.Blank();
  }
  return out.Text();
}

bool WriteSpline(std::string_view fileName, const TStreet& street) {
  const TResult<std::string> text = SplineText(street);
  if (!text) {
    ShowCompileError(text.Report().Reason + " \"" + std::string(fileName) + "\" was not written.");
    return false;
  }
  if (!WriteFileBytes(fileName, text.Value())) {
    const int error = LastWriteError();
    // A write refused with WriteTargetIsInput gets the output-is-input message;
    // StreetWriteErrorText turns any other error number into text.
    ShowCompileError(error == WriteTargetIsInput ? OutputIsInputErrorText(fileName)
                                                 : StreetWriteErrorText(fileName, error));
    return false;
  }
  return true;
}

std::string NoStreetErrorText(std::string_view fileName) {
  return "No street found in \"" + std::string(fileName) + "\": nothing was written.";
}

std::string OutputIsInputErrorText(std::string_view outputName) {
  return "\"" + std::string(outputName) + "\" is the street file itself: nothing was written.";
}

std::string StreetWriteErrorText(std::string_view fileName, int errorNumber) {
  return "The file \"" + std::string(fileName) + "\" could not be written: " + WriteErrorText(errorNumber) +
         "!";
}

bool CompileStreetFile(TStreet& street, std::string_view fileName) {
  if (!LoadStreet(street, fileName)) return false;
  // Any text loads as a street without strips; writing its empty skeleton would replace a
  // good definition (a .sli picked by mistake) with nothing.
  if (street.Lanes.empty()) {
    ShowCompileError(NoStreetErrorText(fileName));
    return false;
  }
  if (!CollectTextures(street)) return false;
  const std::string outputName = ChangeFileExt(fileName, ".sli");
  // The definition never replaces the street file it comes from, whatever the spelling.
  TRunInputs inputs;
  inputs.Add(fileName);
  if (!LayoutStreet(street)) return false;
  return WriteSpline(outputName, street);
}

}  // namespace zarv::engine
