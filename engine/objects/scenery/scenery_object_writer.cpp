// SaveObject: the subset of the .sco keywords the junction editor writes, in a fixed order,
// built as one text before the file is touched.
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Indexed directly by RenderType. WriteFlags never writes index 4 (the empty entry) or values
// above 6, so the table must keep seven entries in this order.
const char* const RenderTypeWords[] = {"presurface", "surface", "on_surface", "1", "", "3", "4"};

// Collects the lines; the first value that is not a finite number is remembered, since a
// file holding it could not be loaded again.
class TObjectTextWriter {
 public:
  // Every line, the last included, ends with "\r\n". Blank therefore writes an empty line, which
  // ends each keyword block.
  void Line(std::string_view text) {
    text_ += text;
    text_ += "\r\n";
  }
  void Blank() { Line(""); }
  void Int(long long value) { Line(IntToStr(value)); }
  // A non-finite value is still written, as "0", so the text keeps its line layout. Only the first
  // description is kept: for a NaN period followed by an infinite phase duration, BadValue names
  // the period. BuildObjectText then rejects the whole text.
  void Float(float value, std::string_view what) {
    if (!std::isfinite(value)) {
      if (badValue_.empty()) badValue_ = std::string(what);
      Line("0");
      return;
    }
    Line(FloatToStr(static_cast<double>(value)));
  }
  // Works like Float, but writes one fixed decimal place, and "0.0" for a non-finite value.
  void MarkTime(float value, std::string_view what) {
    if (!std::isfinite(value)) {
      if (badValue_.empty()) badValue_ = std::string(what);
      Line("0.0");
      return;
    }
    Line(FloatToStrFixed(static_cast<double>(value), 1));
  }
  // Appends without a line break. It is used for the kept model text, which carries its own
  // breaks.
  void Raw(std::string_view text) { text_ += text; }

  // Returns a mutable reference so that BuildObjectText can move the finished buffer out instead
  // of copying it.
  std::string& Text() { return text_; }
  const std::string& BadValue() const { return badValue_; }

 private:
  std::string text_;
  std::string badValue_;
};

// The template's path relative to the main folder; empty (with a warning) outside it.
std::string RelativeTemplatePath(const std::string& path, const std::string& mainFolder,
                                 std::vector<std::string>& warnings) {
  // The trailing backslash makes the test match whole folders only. With main folder "C:\Game",
  // the path "c:\game\Splines\a.sco" gives "Splines\a.sco", because the comparison ignores case. A
  // path under "C:\Game2" does not match.
  const std::string prefix = mainFolder + "\\";
  if (path.size() >= prefix.size() &&
      SameTextNoCase(std::string_view(path).substr(0, prefix.size()), prefix)) {
    return path.substr(prefix.size());
  }
  // The helper is still written, with an empty path line, so its values stay in place. The caller
  // receives the warning in its list.
  warnings.push_back("The spline template \"" + path + "\" is not inside the main folder \"" + mainFolder +
                     "\"; it is saved without its path.");
  return "";
}

// Each keyword is written only when it differs from its default, in a fixed order, and each block
// is followed by a blank line.
void WriteFlags(const TComplMapObj& object, TObjectTextWriter& out) {
  if (!object.FriendlyName.empty()) {
    out.Line("[friendlyname]");
    out.Line(object.FriendlyName);
    out.Blank();
  }
  if (!object.Groups.empty()) {
    out.Line("[groups]");
    // A count line comes first, then one group name per line.
    out.Int(static_cast<long long>(object.Groups.size()));
    for (const std::string& group : object.Groups) out.Line(group);
    out.Blank();
  }
  if (object.OnlyEditor) {
    out.Line("[onlyeditor]");
    out.Blank();
  }
  if (object.Complexity != 0) {
    out.Line("[complexity]");
    out.Int(object.Complexity);
    out.Blank();
  }
  if (object.RenderType != 4 && object.RenderType <= 6) {
    out.Line("[rendertype]");
    out.Line(RenderTypeWords[object.RenderType]);
    out.Blank();
  }
  // The two keywords exclude each other. LightMapMapping is written only while MapLighting is off,
  // [nomaplighting] only when MapLighting is off without LightMapMapping, and neither when
  // MapLighting is on.
  if (object.LightMapMapping && !object.MapLighting) {
    out.Line("[LightMapMapping]");
    out.Blank();
  } else if (!object.MapLighting) {
    out.Line("[nomaplighting]");
    out.Blank();
  }
  if (object.NightMapMode != 0) {
    out.Line("[NightMapMode]");
    out.Int(object.NightMapMode);
    out.Blank();
  }
  if (object.Fixed) {
    out.Line("[fixed]");
    out.Blank();
  }
  if (object.AbsHeight) {
    out.Line("[absheight]");
    out.Blank();
  }
  // The block depends on CollisionMeshFile but writes CollisionMeshName. Without a name, it writes
  // the file name stripped of its folders.
  if (!object.CollisionMeshFile.empty()) {
    out.Line("[collision_mesh]");
    // As the file named it, sub-folder included, so the save points at the same mesh.
    out.Line(object.CollisionMeshName.empty() ? ExtractFileName(object.CollisionMeshFile)
                                              : object.CollisionMeshName);
    out.Blank();
  }
  if (object.NoCollision) {
    out.Line("[nocollision]");
    out.Blank();
  }
  if (object.Surface) {
    out.Line("[surface]");
    out.Blank();
  }
}

// The group block is written only for a positive period. Each light then follows with its name,
// and one [phase] block per phase holding the state and then the duration. An approach distance is
// written only when it differs from DefaultApproachDistance.
void WriteTrafficLights(const TAmpelGroup& group, TObjectTextWriter& out) {
  if (group.CompletePeriod > 0) {
    out.Line("[traffic_lights_group]");
    out.Float(group.CompletePeriod, "the traffic-light period");
    out.Blank();
  }
  for (const TAmpel& light : group.Lights) {
    out.Line("[traffic_light]");
    out.Line(light.Name);
    out.Blank();
    for (const TAmpelPhase& phase : light.Phases) {
      out.Line("[phase]");
      out.Int(phase.State);
      out.Float(phase.Duration, "a phase duration of traffic light \"" + light.Name + "\"");
      out.Blank();
    }
    if (light.ApproachDistance != DefaultApproachDistance) {
      out.Line("[approachdist]");
      out.Float(light.ApproachDistance, "the approach distance of traffic light \"" + light.Name + "\"");
      out.Blank();
    }
  }
  for (const TAmpelMark& mark : group.Marks) {
    // A negative JumpTime marks a stop. A stop writes light, time and flag, while a jump adds a
    // fourth line with its jump time. For example, JumpTime -1 gives [traffic_light_stop] with
    // three value lines.
    const bool stop = mark.JumpTime < 0;
    out.Line(stop ? "[traffic_light_stop]" : "[traffic_light_jump]");
    out.Int(mark.Light);
    out.MarkTime(mark.Time, "a mark time");
    out.Line(mark.OnlyIfNoApproach ? "1" : "0");
    if (!stop) out.MarkTime(mark.JumpTime, "a jump time");
    out.Blank();
  }
}

void WriteSplineHelpers(const std::vector<TSplineHelper>& helpers, const std::string& mainFolder,
                        TObjectTextWriter& out, std::vector<std::string>& warnings) {
  for (const TSplineHelper& helper : helpers) {
    out.Line("[splinehelper]");
    out.Line(RelativeTemplatePath(helper.Path, mainFolder, warnings));
    for (float value : helper.Values) out.Float(value, "a spline template value");
    out.Blank();
  }
}

void WriteCrossingPaths(const std::vector<TObjectPathInfo>& paths, TObjectTextWriter& out) {
  for (const TObjectPathInfo& path : paths) {
    out.Line("[path]");
    // The index comes from the element's position in the vector; the third path gives "a value of
    // path 2". All floats of a path share this description.
    const std::string what = "a value of path " + IntToStr(&path - paths.data());
    // Height (y) is written third, after x and z.
    for (float value : {path.StartPos.x, path.StartPos.z, path.StartPos.y, path.Heading, path.Radius,
                        path.Length, path.GradeStart, path.GradeEnd}) {
      out.Float(value, what);
    }
    out.Int(path.PathType);
    out.Float(path.PathWidth, what);
    out.Int(path.PathDirection);
    out.Int(path.Blinker);
    out.Blank();
    // A negative TrafficLight means the path has no light, and no block is written.
    if (path.TrafficLight >= 0) {
      out.Line("[use_traffic_light]");
      out.Int(path.TrafficLight);
      out.Blank();
    }
    for (const TBlockedPath& blocked : path.BlockedPaths) {
      out.Line("[blockpath]");
      out.Int(blocked.PathNumber);
      out.Int(blocked.Mode);
      out.Blank();
    }
    if (path.CrossingProblem) {
      out.Line("[crossingproblem]");
      out.Blank();
    }
  }
}

// An external ModelFile writes only the [model] line and ends the text without a blank line.
// Otherwise a banner follows, then the kept model text, or nothing when Model is null.
void WriteModel(const TComplMapObj& object, TObjectTextWriter& out) {
  if (!object.ModelFile.empty()) {
    out.Line("[model]");
    out.Line(object.ModelFile);
    return;
  }
  out.Line("###################");
  out.Line("     Model Data");
  out.Line("###################");
  out.Blank();
  // Each kept line is preceded by its line break.
  out.Raw(object.Model ? object.Model->KeptText : std::string());
}

}  // namespace

// Sections follow a fixed order: header, flags, traffic lights, spline helpers, paths, model. On a
// bad value, Error is set and Bytes stays empty. Warnings are returned in both cases.
TObjectText TComplMapObj::BuildObjectText() const {
  // Content files are written with '.' whatever the context reads with: the writer's
  // numbers all use the content separator.
  TObjectText result;
  TObjectTextWriter out;
  out.Line("This file was created with the Zarv Object Editing tool");
  out.Blank();
  WriteFlags(*this, out);
  WriteTrafficLights(TrafficLights, out);
  WriteSplineHelpers(SplineHelpers, Content().MainFolder, out, result.Warnings);
  WriteCrossingPaths(CrossingPaths, out);
  WriteModel(*this, out);
  // The check runs only after the whole text is built, so the error names the first bad value in
  // writing order.
  if (!out.BadValue().empty()) {
    result.Error = ObjectNotSavedText(FileName) + " The value of " + out.BadValue() +
                   " is not a finite number; the file could not be loaded again.";
    return result;
  }
  result.Bytes = std::move(out.Text());
  return result;
}

// The text is built before the file is touched. Warnings are stored in LastSaveWarnings and logged
// even when the save fails. Success returns an empty status; a build error or a failed write
// returns an error report carrying the reason.
TStatus TComplMapObj::SaveObject() {
  const TObjectText text = BuildObjectText();
  LastSaveWarnings = text.Warnings;
  for (const std::string& warning : text.Warnings) WriteLog(warning, LogLevel::Warning);
  // A build error skips WriteFileBytes entirely, so the file on disk is left as it was.
  if (text.Error.empty() && WriteFileBytes(FileName, text.Bytes)) return {};
  // When the build succeeded but the write failed, the generic not-saved text becomes the reason.
  const std::string reason = text.Error.empty() ? ObjectNotSavedText(FileName) : text.Error;
  WriteLog(reason, LogLevel::Error);
  return TReport{ReportTopic::ObjectSave, ReportSeverity::Error, FileName, 0, reason};
}

}  // namespace zarv::engine
