#include "tools/objedit/core/objedit_batch.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/main_folder.h"
#include "engine/foundation/numbers.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/path_near_misses.h"
#include "engine/render/d3d_init.h"
#include "platform/fs/content_path.h"
#include "platform/gfx/d3d9_device.h"
#include "platform/gfx/render_backend.h"
#include "tools/objedit/core/render_command.h"

namespace zarv::tools::objedit {

namespace {

using nlohmann::json;

// The engine writes its warnings and errors to the log file; the batch reads back what one
// object added. Without a log of the user's (--log) a temporary one is used.
class TLogCapture {
 public:
  TLogCapture() {
    if (LogEnabled && !LogFileName.empty()) return;
    previousEnabled_ = LogEnabled;
    previousName_ = LogFileName;
    ownFile_ = (std::filesystem::temp_directory_path() /
                ("zarv_objedit_batch_" + std::to_string(::getpid()) + ".log"))
                   .string();
    std::filesystem::remove(ownFile_);
    LogFileName = ownFile_;
    LogEnabled = true;
  }
  ~TLogCapture() {
    if (ownFile_.empty()) return;
    LogFileName = previousName_;
    LogEnabled = previousEnabled_;
    std::error_code ec;
    std::filesystem::remove(ownFile_, ec);
  }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  void Start() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(LogFileName, ec);
    start_ = ec ? 0 : static_cast<std::streamoff>(size);
  }
  std::vector<TBatchLogLine> Lines() const {
    std::vector<TBatchLogLine> lines;
    std::ifstream in(LogFileName, std::ios::binary);
    in.seekg(start_);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      AddLine(lines, line);
    }
    return lines;
  }

 private:
  // "<n> <time> - <level prefix><message>"; a line without that form continues the
  // message before it.
  static void AddLine(std::vector<TBatchLogLine>& lines, const std::string& line) {
    static const std::pair<LogLevel, const char*> Levels[] = {
        {LogLevel::Warning, "warning"}, {LogLevel::Error, "error"}, {LogLevel::Fatal, "fatal"}};
    const size_t dash = line.find(" - ");
    if (dash != std::string::npos) {
      const std::string_view rest = std::string_view(line).substr(dash + 3);
      for (const auto& [level, name] : Levels) {
        const std::string_view prefix = LogLevelPrefix(level);
        if (rest.substr(0, prefix.size()) == prefix) {
          lines.push_back({name, std::string(rest.substr(prefix.size()))});
          return;
        }
      }
    }
    if (!lines.empty()) lines.back().Text += "\n" + line;
  }

  std::string ownFile_;
  std::string previousName_;
  bool previousEnabled_ = false;
  std::streamoff start_ = 0;
};

// Mesh files are read through a device; the batch draws nothing, so one that draws nothing
// serves.
class TBatchDevice {
 public:
  TBatchDevice() {
    if (D3DDevice) return;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    D3DDevice = new IDirect3DDevice9(nullptr, parameters, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     std::make_unique<NullRenderBackend>());
    owned_ = true;
  }
  ~TBatchDevice() {
    if (!owned_) return;
    D3DDevice->Release();
    D3DDevice = nullptr;
  }
  TBatchDevice(const TBatchDevice&) = delete;
  TBatchDevice& operator=(const TBatchDevice&) = delete;

 private:
  bool owned_ = false;
};

// A command-line path (OS form, maybe relative) as the engine's content path.
std::string ContentPathOf(const std::string& argument) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(argument, ec);
  return ToContentPath(ec ? argument : absolute.lexically_normal().string());
}

// Content texts are Windows-1252; JSON and the terminal want UTF-8.
std::string Utf8(std::string_view text) {
  return Win1252ToUtf8(text);
}

struct TTextureReport {
  std::vector<std::string> Found;
  std::vector<std::string> Missing;
};

TTextureReport TexturesOf(const TComplMapObj& object) {
  std::set<std::string> seen;
  TTextureReport report;
  for (const auto& mesh : object.Model->Meshes) {
    for (const std::string& name : mesh->TextureNames) {
      if (name.empty() || !seen.insert(LowerCase1252(name)).second) continue;
      const bool found = TextureFileExists(object.Folder + "texture\\" + name) || TextureFileExists(name);
      (found ? report.Found : report.Missing).push_back(name);
    }
  }
  return report;
}

int LoadedMeshCount(const TComplObj& model) {
  int count = 0;
  for (const auto& mesh : model.Meshes) count += mesh->Loaded ? 1 : 0;
  return count;
}

// The outcome of loading one object.
struct TObjectCheck {
  std::string File;
  bool Loaded = false;
  std::unique_ptr<TComplMapObj> Object;
  std::vector<TBatchLogLine> Log;
};

TObjectCheck CheckObject(const std::string& argument, TLogCapture& capture) {
  TObjectCheck check;
  check.File = ContentPathOf(argument);
  check.Object = std::make_unique<TComplMapObj>();
  capture.Start();
  check.Loaded = LoadObjectCatchingErrors(*check.Object, check.File);
  check.Log = capture.Lines();
  return check;
}

json Triple(const Vector3f& v) {
  return json::array({static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
}

json Number(float value) {
  // A float widened to double prints with enough digits to read back to the same float.
  return static_cast<double>(value);
}

json PathsJson(const TComplMapObj& object) {
  json paths = json::array();
  for (const TObjectPathInfo& path : object.CrossingPaths) {
    paths.push_back({{"start", Triple(path.StartPos)},
                     {"heading", Number(path.Heading)},
                     {"radius", Number(path.Radius)},
                     {"length", Number(path.Length)},
                     {"grade_start", Number(path.GradeStart)},
                     {"grade_end", Number(path.GradeEnd)},
                     {"type", path.PathType},
                     {"width", Number(path.PathWidth)},
                     {"direction", path.PathDirection},
                     {"blinker", path.Blinker},
                     {"traffic_light", path.TrafficLight}});
  }
  return paths;
}

json PathEndsJson(const TComplMapObj& object) {
  json ends = json::array();
  for (const PathEndPoint& end : object.PathEnds) {
    ends.push_back(
        {{"position", Triple(end.Position)}, {"heading", Number(end.Heading)}, {"grade", Number(end.Grade)}});
  }
  return ends;
}

const char* EndName(TPathEndKind end) {
  return end == TPathEndKind::Start ? "start" : "end";
}

json NearMissesJson(const TComplMapObj& object) {
  json nearMisses = json::array();
  for (const TPathNearMiss& nearMiss : FindPathNearMisses(object.CrossingPaths)) {
    nearMisses.push_back({{"paths", json::array({nearMiss.First.Path, nearMiss.Second.Path})},
                          {"ends", json::array({EndName(nearMiss.First.End), EndName(nearMiss.Second.End)})},
                          {"distance", Number(nearMiss.Distance)},
                          {"angle", Number(nearMiss.Angle)}});
  }
  return nearMisses;
}

json TrafficLightsJson(const TComplMapObj& object) {
  json lights = json::array();
  for (const TAmpel& light : object.TrafficLights.Lights) {
    json phases = json::array();
    for (const TAmpelPhase& phase : light.Phases) {
      phases.push_back({{"state", phase.State}, {"duration", Number(phase.Duration)}});
    }
    lights.push_back({{"name", Utf8(light.Name)},
                      {"approach_distance", Number(light.ApproachDistance)},
                      {"phases", phases}});
  }
  return lights;
}

json MarksJson(const TComplMapObj& object) {
  json marks = json::array();
  for (const TAmpelMark& mark : object.TrafficLights.Marks) {
    json entry = {
        {"light", mark.Light}, {"time", Number(mark.Time)}, {"only_if_no_approach", mark.OnlyIfNoApproach}};
    if (mark.JumpTime >= 0) entry["jump_time"] = Number(mark.JumpTime);
    marks.push_back(entry);
  }
  return marks;
}

json TemplatesJson(const TComplMapObj& object) {
  json templates = json::array();
  for (const TSplineHelper& helper : object.SplineHelpers) {
    json values = json::array();
    for (float value : helper.Values) values.push_back(Number(value));
    templates.push_back(
        {{"path", Utf8(helper.Path)}, {"found", FileExists(helper.Path)}, {"values", values}});
  }
  return templates;
}

json NamesJson(const TArrayOfString& names) {
  json list = json::array();
  for (const std::string& name : names) list.push_back(Utf8(name));
  return list;
}

json ModelJson(const TComplMapObj& object) {
  const TComplObj& model = *object.Model;
  const TTextureReport textures = TexturesOf(object);
  return {{"file", Utf8(object.ModelFile)},
          {"meshes", model.Meshes.size()},
          {"meshes_loaded", LoadedMeshCount(model)},
          {"box", {{"min", Triple(model.BoxMin)}, {"max", Triple(model.BoxMax)}}},
          {"textures_found", NamesJson(textures.Found)},
          {"textures_missing", NamesJson(textures.Missing)}};
}

json CheckJson(const TObjectCheck& check) {
  json result = {{"file", Utf8(check.File)}, {"loaded", check.Loaded}};
  const TComplMapObj& object = *check.Object;
  if (check.Loaded) {
    result["model"] = ModelJson(object);
    result["paths"] = PathsJson(object);
    result["path_ends"] = PathEndsJson(object);
    result["near_misses"] = NearMissesJson(object);
    result["traffic_lights"] = TrafficLightsJson(object);
    result["traffic_light_marks"] = MarksJson(object);
    result["spline_templates"] = TemplatesJson(object);
    result["scripts"] = NamesJson(object.ScriptFiles.Names);
    result["path_network_points"] = object.PathNetwork ? object.PathNetwork->Points.size() : 0;
    result["passenger_cabin"] = object.PassengerCabin != nullptr;
  }
  json log = json::array();
  for (const TBatchLogLine& line : check.Log)
    log.push_back({{"level", line.Level}, {"text", Utf8(line.Text)}});
  result["log"] = log;
  return result;
}

std::string Xyz(const Vector3f& v) {
  return "(" + FloatToStr(v.x) + ", " + FloatToStr(v.y) + ", " + FloatToStr(v.z) + ")";
}

std::string JoinedUtf8(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Utf8(name);
  return text.empty() ? "none" : text;
}

void PrintCheck(const TObjectCheck& check, std::ostream& out) {
  out << ToOsPath(check.File) << ": " << (check.Loaded ? "loaded" : "FAILED to load") << "\n";
  const TComplMapObj& object = *check.Object;
  if (check.Loaded) {
    const TComplObj& model = *object.Model;
    out << "  model: " << (object.ModelFile.empty() ? "in the object file" : Utf8(object.ModelFile)) << ", "
        << model.Meshes.size() << " meshes (" << LoadedMeshCount(model) << " loaded), box "
        << Xyz(model.BoxMin) << " to " << Xyz(model.BoxMax) << "\n";
    const TTextureReport textures = TexturesOf(object);
    out << "  textures found: " << JoinedUtf8(textures.Found) << "\n";
    out << "  textures missing: " << JoinedUtf8(textures.Missing) << "\n";
    out << "  paths: " << object.CrossingPaths.size() << ", open path ends: " << object.PathEnds.size()
        << "\n";
    out << "  traffic lights: " << object.TrafficLights.Lights.size()
        << ", marks: " << object.TrafficLights.Marks.size() << "\n";
    out << "  spline templates: " << object.SplineHelpers.size() << "\n";
    for (const TSplineHelper& helper : object.SplineHelpers) {
      out << "    " << ToOsPath(helper.Path) << (FileExists(helper.Path) ? "" : " (missing)") << "\n";
    }
    out << "  scripts: " << JoinedUtf8(object.ScriptFiles.Names) << "\n";
    out << "  path network: "
        << (object.PathNetwork ? std::to_string(object.PathNetwork->Points.size()) + " points" : "none")
        << ", passenger cabin: " << (object.PassengerCabin ? "yes" : "no") << "\n";
  }
  for (const TBatchLogLine& line : check.Log) out << "  " << line.Level << ": " << Utf8(line.Text) << "\n";
  // Only a warning: the object loads and works, it just has a gap where paths were meant to join.
  if (check.Loaded) {
    for (const TPathNearMiss& nearMiss : FindPathNearMisses(object.CrossingPaths))
      out << "  warning: " << NearMissText(nearMiss) << "\n";
  }
}

// The editor would draw with helper files of the installed copy: said once, before the
// objects (on err with --json, whose output is one object per line).
void SayInstalledHelpers(const std::string& mainFolder, const std::string& installedFolder,
                         std::ostream& out) {
  const std::string note = InstalledHelpersNote(FindHelperFiles(mainFolder, installedFolder));
  if (!note.empty()) out << "note: " << Utf8(note) << "\n";
}

int RunCheck(const TEditorOptions& options, std::ostream& out) {
  TLogCapture capture;
  bool allLoaded = true;
  for (const std::string& file : options.ObjectFiles) {
    const TObjectCheck check = CheckObject(file, capture);
    allLoaded = allLoaded && check.Loaded;
    if (options.Json) {
      out << CheckJson(check).dump() << "\n";
    } else {
      PrintCheck(check, out);
    }
  }
  return allLoaded ? 0 : 1;
}

void PrintLog(const std::vector<TBatchLogLine>& lines, std::ostream& err) {
  for (const TBatchLogLine& line : lines) err << line.Level << ": " << Utf8(line.Text) << "\n";
}

int RunResave(const TEditorOptions& options, std::ostream& out, std::ostream& err, const TClock& clock) {
  TLogCapture capture;
  const TObjectCheck check = CheckObject(options.ObjectFiles.front(), capture);
  PrintLog(check.Log, err);
  if (!check.Loaded) {
    err << "ZarvObjEdit: " << Utf8(check.File) << " could not be loaded; it was not saved\n";
    return 1;
  }
  const TObjectText text = check.Object->BuildObjectText();
  for (const std::string& warning : text.Warnings) err << "warning: " << Utf8(warning) << "\n";
  if (!text.Error.empty()) {
    err << "ZarvObjEdit: " << Utf8(text.Error) << "\n";
    return 1;
  }
  const TSaveOutcome outcome = SaveBytesWithBackup(check.File, text.Bytes, clock);
  if (!outcome.Saved()) {
    const std::string message = SaveOutcomeMessage(outcome);
    err << "ZarvObjEdit: " << Utf8(message.empty() ? ObjectNotSavedText(check.File) : message) << "\n";
    return 1;
  }
  if (outcome.Result == TSaveResult::SavedWithBackup) out << Utf8(outcome.BackupName) << "\n";
  return 0;
}

}  // namespace

int RunObjectBatch(const TEditorOptions& options, const std::string& mainFolder, std::ostream& out,
                   std::ostream& err, const TClock& clock, const std::string& installedFolder) {
  if (!options.Check && !options.Resave && !options.Render) {
    err << "ZarvObjEdit: --no-window wants --render, --check or --resave\n";
    return 2;
  }
  MainFolder = mainFolder;
  DecimalSeparator = '.';
  const bool keptBefore = KeepModelText;
  KeepModelText = true;  // an object with its model inside is saved with that model
  int status = 1;
  try {
    if (options.Render) {
      // Its own device, one that draws; the batch device below only reads meshes.
      status = RunRenderCommand(options, mainFolder, installedFolder, out, err);
    } else {
      TBatchDevice device;
      if (options.Check) SayInstalledHelpers(mainFolder, installedFolder, options.Json ? err : out);
      status = options.Check ? RunCheck(options, out) : RunResave(options, out, err, clock);
    }
  } catch (const std::exception& error) {
    err << "ZarvObjEdit: " << Utf8(error.what()) << "\n";
    status = 1;
  }
  KeepModelText = keptBefore;
  return status;
}

}  // namespace zarv::tools::objedit
