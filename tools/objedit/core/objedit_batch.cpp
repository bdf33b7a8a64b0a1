#include "tools/objedit/core/objedit_batch.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/foundation/content_context.h"
#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/path_near_misses.h"
#include "engine/render/d3d_init.h"
#include "engine/render/render_context.h"
#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "platform/gfx/device/d3d9_device.h"
#include "platform/gfx/device/render_backend.h"
#include "tools/objedit/core/document_prompts.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/object_warnings.h"
#include "tools/objedit/core/render_command.h"
#include "tools/objedit/core/signal_plan_report.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

using nlohmann::json;

// The engine writes its warnings and errors to the log file; the batch reads back what one
// object added. Without a log of the user's (--log) a temporary one is used.
class TLogCapture {
 public:
  TLogCapture() {
    if (CurrentLogSink().LogEnabled && !CurrentLogSink().LogFileName.empty()) return;
    previousEnabled_ = CurrentLogSink().LogEnabled;
    previousName_ = CurrentLogSink().LogFileName;
    ownFile_ = (std::filesystem::temp_directory_path() /
                ("zarv_objedit_batch_" + std::to_string(::getpid()) + ".log"))
                   .string();
    std::filesystem::remove(ownFile_);
    CurrentLogSink().LogFileName = ownFile_;
    CurrentLogSink().LogEnabled = true;
  }
  ~TLogCapture() {
    if (ownFile_.empty()) return;
    CurrentLogSink().LogFileName = previousName_;
    CurrentLogSink().LogEnabled = previousEnabled_;
    std::error_code ec;
    std::filesystem::remove(ownFile_, ec);
  }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  void Start() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(CurrentLogSink().LogFileName, ec);
    start_ = ec ? 0 : static_cast<std::streamoff>(size);
  }
  std::vector<TBatchLogLine> Lines() const {
    std::vector<TBatchLogLine> lines;
    std::ifstream in(CurrentLogSink().LogFileName, std::ios::binary);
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
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    Device = new IDirect3DDevice9(nullptr, parameters, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  std::make_unique<NullRenderBackend>());
  }
  ~TBatchDevice() { Device->Release(); }
  TBatchDevice(const TBatchDevice&) = delete;
  TBatchDevice& operator=(const TBatchDevice&) = delete;

  IDirect3DDevice9* Device = nullptr;
};

// Content texts are Windows-1252; JSON and the terminal want UTF-8.
std::string Utf8(std::string_view text) {
  return Win1252ToUtf8(text);
}

// A content path for the terminal and JSON, as the system spells it (a shell takes it).
std::string ShownPath(std::string_view contentPath) {
  return ToOsPath(contentPath);
}

// A log line for the terminal and JSON. Its paths are content paths, whose every
// backslash is a separator (a backslash of a system name travels escaped), so the line
// shows them as the system spells them.
std::string ShownLogText(std::string_view text) {
  return ToOsPath(text);
}

struct TTextureReport {
  std::vector<std::string> Found;
  std::vector<std::string> Missing;
};

// Each object is checked in a render context of its own on the batch device, with texture
// managers of its own, so that what they hold afterwards is exactly what loading this
// object looked up, under the names the loaders asked for (folder included) and found or
// not by the managers' own test.
std::unique_ptr<TRenderContext> ObjectRenderContext(IDirect3DDevice9* device) {
  auto context = std::make_unique<TRenderContext>(device);
  context->TextureManager = std::make_unique<TTextureMan>(*context);
  context->BumpTextureManager = std::make_unique<TTextureMan>(*context);
  return context;
}

// Seasonal and night variants and surface maps are side files the manager registers when
// they exist; nothing asked for them, so they are not listed.
std::set<int32_t> SideFileItems(const TTextureMan& manager) {
  std::set<int32_t> sideFiles;
  for (int32_t index = 0; index < manager.Count(); ++index) {
    const TTextureItem& item = manager.Item(index);
    for (const TTextureVariantFolder& variant : TextureVariantFolders) sideFiles.insert(item.*variant.Field);
    sideFiles.insert(item.SurfaceMap);
  }
  return sideFiles;
}

// A name inside the main folder is shown relative to it, as the content files name it.
std::string InMainFolderTerms(const std::string& name, const std::string& mainFolder) {
  const std::string prefix = IncludeTrailingBackslash(mainFolder);
  if (mainFolder.empty() || name.size() <= prefix.size()) return name;
  const std::string head = name.substr(0, prefix.size() - 1);
  if (!SameTextNoCase(head, mainFolder) || !IsPathSeparator(name[prefix.size() - 1])) return name;
  return name.substr(prefix.size());
}

void AddLookedUpTextures(const TTextureMan& manager, const std::set<int32_t>& sideFiles,
                         const std::string& mainFolder, std::set<std::string>& seen, TTextureReport& report) {
  for (int32_t index = 0; index < manager.Count(); ++index) {
    if (sideFiles.count(index) > 0) continue;
    const TTextureItem& item = manager.Item(index);
    if (item.Name.empty() || !seen.insert(LowerCase1252(item.Name)).second) continue;
    (item.Failed ? report.Missing : report.Found).push_back(InMainFolderTerms(item.Name, mainFolder));
  }
}

// Every texture loading the object looked up: the meshes' own, the material keywords'
// maps, those of texture changes, the light cone and the smoke sprite.
TTextureReport LookedUpTextures(const TRenderContext& context, const std::string& mainFolder) {
  const TTextureMan& textures = *context.TextureManager;
  TTextureReport report;
  std::set<std::string> seen;
  AddLookedUpTextures(textures, SideFileItems(textures), mainFolder, seen, report);
  // The bump maps' own variants live in the main manager, so nothing of the bump manager
  // is a side file.
  AddLookedUpTextures(*context.BumpTextureManager, {}, mainFolder, seen, report);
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
  // Where the object was loaded; it outlives the object.
  std::unique_ptr<TRenderContext> Render;
  std::unique_ptr<TComplMapObj> Object;
  std::vector<TBatchLogLine> Log;
  TTextureReport Textures;
  std::vector<std::string> Warnings;  // ObjectWarnings
  // The junction safety analysis of a loaded object.
  TSignalPlan SignalPlan;
  TSignalPlanCounts SignalPlanFindings;

  // Anything a strict check fails on: a log line, a missing file, a gap between path ends,
  // a warning about the object's content, a finding of the junction safety analysis.
  bool Warned() const {
    if (!Log.empty() || !Textures.Missing.empty() || !Warnings.empty()) return true;
    if (!Loaded) return false;
    for (const TSplineHelper& helper : Object->SplineHelpers) {
      if (!Object->Content().Folders.FileExists(helper.Path)) return true;
    }
    return SignalPlanFindings.Total() > 0 || !FindPathNearMisses(Object->CrossingPaths).empty();
  }
};

// file: a content path.
TObjectCheck CheckObject(TContentContext& content, IDirect3DDevice9* device, const std::string& file,
                         TLogCapture& capture) {
  TObjectCheck check;
  check.File = file;
  check.Render = ObjectRenderContext(device);
  check.Render->ContentFolders = &content.Folders;
  check.Object = std::make_unique<TComplMapObj>(content);
  capture.Start();
  check.Loaded = check.Object->LoadObject(*check.Render, check.File).Ok();
  check.Log = capture.Lines();
  check.Textures = LookedUpTextures(*check.Render, content.MainFolder);
  if (check.Loaded) {
    check.Warnings = ObjectWarnings(*check.Object);
    check.SignalPlan = AnalyseSignalPlan(check.Object->CrossingPaths, check.Object->TrafficLights);
    check.SignalPlanFindings = SignalPlanCounts(check.SignalPlan);
  }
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
    templates.push_back({{"path", ShownPath(helper.Path)},
                         {"found", object.Content().Folders.FileExists(helper.Path)},
                         {"values", values}});
  }
  return templates;
}

json NamesJson(const TArrayOfString& names) {
  json list = json::array();
  for (const std::string& name : names) list.push_back(Utf8(name));
  return list;
}

// Texture files where the lookup went, as the system spells them.
json ShownPathsJson(const std::vector<std::string>& paths) {
  json list = json::array();
  for (const std::string& path : paths) list.push_back(ShownPath(path));
  return list;
}

json ModelJson(const TComplMapObj& object, const TTextureReport& textures) {
  const TComplObj& model = *object.Model;
  return {{"file", ShownPath(object.ModelFile)},
          {"meshes", model.Meshes.size()},
          {"meshes_loaded", LoadedMeshCount(model)},
          {"box", {{"min", Triple(model.BoxMin)}, {"max", Triple(model.BoxMax)}}},
          {"textures_found", ShownPathsJson(textures.Found)},
          {"textures_missing", ShownPathsJson(textures.Missing)}};
}

json CheckJson(const TObjectCheck& check) {
  json result = {{"file", ShownPath(check.File)}, {"loaded", check.Loaded}};
  const TComplMapObj& object = *check.Object;
  if (check.Loaded) {
    result["model"] = ModelJson(object, check.Textures);
    result["paths"] = PathsJson(object);
    result["path_ends"] = PathEndsJson(object);
    result["near_misses"] = NearMissesJson(object);
    result["traffic_lights"] = TrafficLightsJson(object);
    result["traffic_light_marks"] = MarksJson(object);
    result["signal_plan"] = SignalPlanJson(check.SignalPlan);
    result["spline_templates"] = TemplatesJson(object);
    result["scripts"] = NamesJson(object.ScriptFiles.Names);
    result["path_network_points"] = object.PathNetwork ? object.PathNetwork->Points.size() : 0;
    result["passenger_cabin"] = object.PassengerCabin != nullptr;
    result["warnings"] = NamesJson(check.Warnings);
  }
  json log = json::array();
  for (const TBatchLogLine& line : check.Log)
    log.push_back({{"level", line.Level}, {"text", ShownLogText(line.Text)}});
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

std::string JoinedShownPaths(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + ShownPath(path);
  return text.empty() ? "none" : text;
}

void PrintCheck(const TObjectCheck& check, std::ostream& out) {
  out << ToOsPath(check.File) << ": " << (check.Loaded ? "loaded" : "FAILED to load") << "\n";
  const TComplMapObj& object = *check.Object;
  if (check.Loaded) {
    const TComplObj& model = *object.Model;
    out << "  model: " << (object.ModelFile.empty() ? "in the object file" : ShownPath(object.ModelFile))
        << ", " << model.Meshes.size() << " meshes (" << LoadedMeshCount(model) << " loaded), box "
        << Xyz(model.BoxMin) << " to " << Xyz(model.BoxMax) << "\n";
    out << "  textures found: " << JoinedShownPaths(check.Textures.Found) << "\n";
    out << "  textures missing: " << JoinedShownPaths(check.Textures.Missing) << "\n";
    out << "  paths: " << object.CrossingPaths.size() << ", open path ends: " << object.PathEnds.size()
        << "\n";
    out << "  traffic lights: " << object.TrafficLights.Lights.size()
        << ", marks: " << object.TrafficLights.Marks.size() << "\n";
    out << "  spline templates: " << object.SplineHelpers.size() << "\n";
    for (const TSplineHelper& helper : object.SplineHelpers) {
      out << "    " << ToOsPath(helper.Path)
          << (object.Content().Folders.FileExists(helper.Path) ? "" : " (missing)") << "\n";
    }
    out << "  scripts: " << JoinedUtf8(object.ScriptFiles.Names) << "\n";
    out << "  path network: "
        << (object.PathNetwork ? std::to_string(object.PathNetwork->Points.size()) + " points" : "none")
        << ", passenger cabin: " << (object.PassengerCabin ? "yes" : "no") << "\n";
  }
  for (const TBatchLogLine& line : check.Log)
    out << "  " << line.Level << ": " << ShownLogText(line.Text) << "\n";
  // Only a warning: the object loads and works, it just has a gap where paths were meant to join.
  if (check.Loaded) {
    for (const TPathNearMiss& nearMiss : FindPathNearMisses(object.CrossingPaths))
      out << "  warning: " << NearMissText(nearMiss) << "\n";
    for (const std::string& warning : check.Warnings) out << "  warning: " << Utf8(warning) << "\n";
    PrintSignalPlanSection(check.SignalPlan, object.TrafficLights, out);
  }
}

// The editor would draw with helper files of the installed copy: said once, before the
// objects (on err with --json, whose output is one object per line).
void SayInstalledHelpers(const std::string& mainFolder, const std::string& installedFolder,
                         std::ostream& out) {
  const std::string note = InstalledHelpersNote(FindHelperFiles(mainFolder, installedFolder));
  if (!note.empty()) out << "note: " << Utf8(note) << "\n";
}

int RunCheck(const TEditorOptions& options, TContentContext& content, IDirect3DDevice9* device,
             std::ostream& out, std::ostream& err) {
  // Names on the command line mean the folder the command was started in.
  std::vector<std::string> files;
  for (const std::string& argument : options.ObjectFiles)
    files.push_back(AbsoluteContentPathOf(SystemPath(argument)));
  // The content's names are looked up in its main folder wherever the command started.
  if (!content.Folders.DirectoryExists(content.MainFolder)) {
    err << "warning: the main folder " << ToOsPath(content.MainFolder)
        << " does not exist; the names the objects look up in it are not found\n";
  }
  TLogCapture capture;
  bool allLoaded = true;
  bool anyWarned = false;
  for (const std::string& file : files) {
    const TObjectCheck check = CheckObject(content, device, file, capture);
    allLoaded = allLoaded && check.Loaded;
    anyWarned = anyWarned || check.Warned();
    if (options.Json) {
      out << CheckJson(check).dump() << "\n";
    } else {
      PrintCheck(check, out);
    }
  }
  if (!allLoaded) return 1;
  return options.Strict && anyWarned ? 1 : 0;
}

void PrintLog(const std::vector<TBatchLogLine>& lines, std::ostream& err) {
  for (const TBatchLogLine& line : lines) err << line.Level << ": " << ShownLogText(line.Text) << "\n";
}

int RunResave(const TEditorOptions& options, TContentContext& content, IDirect3DDevice9* device,
              std::ostream& out, std::ostream& err, const TClock& clock) {
  TLogCapture capture;
  TObjectCheck check =
      CheckObject(content, device, AbsoluteContentPathOf(SystemPath(options.ObjectFiles.front())), capture);
  PrintLog(check.Log, err);
  // Saved as the window saves it: the same refusal, check and backup.
  TEditorDocument document;
  document.TakeObject(std::move(check.Object), check.Loaded, check.File, *check.Render);
  const TDocumentSave save = document.Save(clock);
  if (!save.Refusal.empty()) {
    err << "ZarvObjEdit: " << Utf8(save.Refusal) << "\n";
    return 1;
  }
  for (const std::string& warning : save.Warnings) err << "warning: " << Utf8(warning) << "\n";
  if (!save.Error.empty()) {
    err << "ZarvObjEdit: " << Utf8(save.Error) << "\n";
    return 1;
  }
  if (!save.Saved()) {
    const std::string message = SaveOutcomeMessage(save.Outcome);
    err << "ZarvObjEdit: " << Utf8(message.empty() ? ObjectNotSavedText(SystemSpelling(check.File)) : message)
        << "\n";
    return 1;
  }
  if (save.Outcome.Result == TSaveResult::SavedWithBackup) out << ShownPath(save.Outcome.BackupName) << "\n";
  return 0;
}

}  // namespace

int RunObjectBatch(const TEditorOptions& options, const std::string& mainFolder, std::ostream& out,
                   std::ostream& err, const TClock& clock, const std::string& installedFolder) {
  if (!options.Check && !options.Resave && !options.Render) {
    err << "ZarvObjEdit: --no-window wants --render, --check or --resave\n";
    return 2;
  }
  // The objects of this run read and write in the main folder given; one with its model
  // inside is saved with that model.
  TContentContext content(mainFolder);
  content.KeepModelText = true;
  int status = 1;
  try {
    if (options.Render) {
      // Its own device, one that draws; the batch device below only reads meshes.
      status = RunRenderCommand(options, mainFolder, installedFolder, out, err);
    } else {
      TBatchDevice device;
      if (options.Check) SayInstalledHelpers(mainFolder, installedFolder, options.Json ? err : out);
      status = options.Check ? RunCheck(options, content, device.Device, out, err)
                             : RunResave(options, content, device.Device, out, err, clock);
    }
  } catch (const std::exception& error) {
    err << "ZarvObjEdit: " << Utf8(error.what()) << "\n";
    status = 1;
  }
  return status;
}

}  // namespace zarv::tools::objedit
