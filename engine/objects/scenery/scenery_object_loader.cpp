// LoadObject: the reset, the two passes over the .sco file, and the work between and
// after them (scripts, model, physics, path ends).
#include <exception>
#include <functional>
#include <string>

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Reading a file a second time, for the second pass; false when it cannot be read.
using TReopen = std::function<bool(std::string& text)>;

// A block that cannot be read as the format says: reported as the line error of the pass.
[[noreturn]] void BadBlock(const std::string& why) {
  // Uses the number parsers' exception type, so RunPass ends the pass and reports the line just as
  // it does for a bad number.
  throw EConvertError(why);
}

Vector3f Swapped(float x, float y, float z) {
  return Vector3f{x, z, y};
}

// Runs the two keyword passes over one .sco text and fills the object. A keyword handler returns
// true only when the line is its keyword, after it has read that keyword's value lines. One reader
// is reused, and each pass starts it anew.
class TObjectLoader {
 public:
  // Holds references only; the object and the render context must outlive the loader.
  TObjectLoader(TRenderContext& context, TComplMapObj& object) : context_(context), object_(object) {}

  // Pass 1, predefined names, scripts, model, model setup, a second read of the file, pass 2, then
  // physics, light maps, path ends and the colour scheme, in that order; the first failure returns
  // at once.
  TStatus Load(const std::string& text, const TReopen& reopen);

 private:
  // Runs one pass over the text; a failure is the line error of the pass.
  TStatus RunPass(const std::string& text, bool (TObjectLoader::*keyword)(const std::string&));
  // Each handler checks the line against its own keywords. Within a pass they are tried in a fixed
  // order, and the first that returns true ends the search.
  bool PassOneKeyword(const std::string& line);
  bool PassTwoKeyword(const std::string& line);
  bool FileListKeyword(const std::string& line);
  bool KindKeyword(const std::string& line);
  bool PhysicsKeyword(const std::string& line);
  bool AttachmentKeyword(const std::string& line);
  bool PathKeyword(const std::string& line);
  bool TrafficLightKeyword(const std::string& line);

  // A value line; the end of the file inside a block is an error like a bad number.
  std::string Text();
  float Float() { return in_.ReadFloat(); }
  int32_t Int() { return in_.ReadInt(); }
  // Keeps only the low eight bits of the number: 257 gives 1 and -1 gives 255.
  uint8_t Byte() { return static_cast<uint8_t>(in_.ReadInt() & 0xFF); }
  // Three value lines x, y, z, stored swapped as Swapped does.
  Vector3f Position();
  // A count of the name lines after it; a negative count is an error.
  int32_t Count();
  // A count of 0 or less runs the loop zero times and gives an empty list; FileListKeyword relies
  // on this.
  TArrayOfString Names(int32_t count);

  void ReadPathNetwork();
  void ReadPassengerCabin();
  void PutPredefinedStringNames();
  void CompileScripts();
  TStatus LoadModel(const std::string& text);
  void SetUpFromModel();
  void FinishPhysics();
  void ComputeColorSchemeIndex();

  // Blocks that refine the record read last use these. Without a record they throw, which ends the
  // pass at the keyword's line.
  TObjectPathInfo& LastPath();
  TAmpel& LastLight();
  Matrix4f& LastAttachment();

  TRenderContext& context_;
  TComplMapObj& object_;
  TKeywordReader in_;
};

std::string TObjectLoader::Text() {
  if (in_.AtEnd()) BadBlock("unexpected end of file");
  return in_.ReadText();
}

Vector3f TObjectLoader::Position() {
  const float x = Float();
  const float y = Float();
  const float z = Float();
  return Swapped(x, y, z);
}

int32_t TObjectLoader::Count() {
  const int32_t count = Int();
  if (count < 0) BadBlock("negative count");
  return count;
}

TArrayOfString TObjectLoader::Names(int32_t count) {
  TArrayOfString names;
  for (int32_t i = 0; i < count; ++i) names.push_back(Text());
  return names;
}

TObjectPathInfo& TObjectLoader::LastPath() {
  if (object_.CrossingPaths.empty()) BadBlock("no [path] before this block");
  return object_.CrossingPaths.back();
}

TAmpel& TObjectLoader::LastLight() {
  if (object_.TrafficLights.Lights.empty()) BadBlock("no [traffic_light] before this block");
  return object_.TrafficLights.Lights.back();
}

Matrix4f& TObjectLoader::LastAttachment() {
  if (object_.Attachments.empty()) BadBlock("no [new_attachment] before this block");
  return object_.Attachments.back();
}

// The pointer to a member picks the keyword set. KeywordCount grows over both passes, and
// ResetForLoad zeroes it only once per load.
TStatus TObjectLoader::RunPass(const std::string& text, bool (TObjectLoader::*keyword)(const std::string&)) {
  // A fresh reader per pass, with the content's decimal separator. It drops the state and line
  // number of the previous pass, so pass 2 reports its own lines from the top.
  in_ = TKeywordReader(object_.Content().DecimalSeparator);
  in_.SetSkipDisabledRegions(true);
  in_.OpenText(text);
  std::string line;
  try {
    while (in_.NextLine(line)) {
      if ((this->*keyword)(line)) ++object_.KeywordCount;
    }
  } catch (const std::exception&) {
    // Bad numbers, blocks cut off or without their owner, and the line errors of the path
    // file all end the load here, with the line of this file that was read last.
    return LoggedLoadFailure(object_.FileName, in_.LineNumber(),
                             LineErrorText(object_.FileName, in_.LineNumber()));
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Pass 1

bool TObjectLoader::FileListKeyword(const std::string& line) {
  // The keywords differ, so at most one of these tests sets the list.
  TObjectFileList* list = nullptr;
  if (line == "[varnamelist]") list = &object_.VarListFiles;
  if (line == "[stringvarnamelist]") list = &object_.StringVarListFiles;
  if (line == "[script]") list = &object_.ScriptFiles;
  if (line == "[constfile]") list = &object_.ConstFiles;
  if (!list) return false;
  // These four lists take a count of 0 or below as "no names": nothing more is read, where
  // the other counted blocks refuse a negative count.
  for (const std::string& name : Names(Int())) {
    list->Names.push_back(name);
    // Names keep the file's text; Paths put the object's folder and a backslash before it.
    list->Paths.push_back(object_.Folder + "\\" + name);
  }
  return true;
}

bool TObjectLoader::KindKeyword(const std::string& line) {
  // Maps each kind keyword to its object kind. Only the tree kind reads value lines after its
  // keyword.
  static const std::vector<std::pair<std::string_view, uint8_t>> Kinds = {
      {"[busstop]", BusStopObject},
      {"[entrypoint]", EntryPointObject},
      {"[trafficlight]", TrafficLightObject},
      {"[signal]", SignalObject},
      {"[tree]", TreeObject},
      {"[carpark_p]", CarParkObject},
      {"[helparrow]", HelpArrowObject}};
  for (const auto& [keyword, kind] : Kinds) {
    if (line != keyword) continue;
    object_.ObjectKind = kind;
    if (kind == TreeObject) {
      object_.Tree.Texture = Text();
      // The texture line, then one float line for each element of Tree.Values.
      for (float& value : object_.Tree.Values) value = Float();
    }
    return true;
  }
  return false;
}

// Maps the render type word to a number; any word not listed, "2" for one, gives 4.
uint8_t RenderTypeOfWord(const std::string& word) {
  if (word == "presurface") return 0;
  if (word == "surface") return 1;
  if (word == "on_surface") return 2;
  if (word == "1") return 3;
  if (word == "3") return 5;
  if (word == "4") return 6;
  return 4;
}

void TObjectLoader::ReadPathNetwork() {
  // The file name line is read first, so it is consumed even when the block is ignored.
  const std::string name = Text();
  if (object_.PathNetwork) {
    // A cabin read after the first [paths] refers to its points: the first network stays.
    WriteLog("In \"" + object_.FileName + "\" line " + IntToStr(in_.LineNumber()) +
                 ": a second [paths] is ignored; the object keeps its first path network!",
             LogLevel::Warning);
    return;
  }
  auto network = std::make_unique<TPathManager>();
  // The network is stored only when LoadPathFile returns true. If the file cannot be opened,
  // PathNetwork stays empty, and a later [paths] may still load one. Bad content throws through
  // here into RunPass.
  if (LoadPathFile(object_.Content(), *network, object_.Folder + name))
    object_.PathNetwork = std::move(network);
}

void TObjectLoader::ReadPassengerCabin() {
  const std::string name = Text();
  // Each [passengercabin] replaces the cabin read before it.
  object_.PassengerCabin = std::make_unique<TPassengerCabin>();
  // The cabin sees the network as it is at this line. Before any [paths] it gets null, so its
  // point keywords are not recognised. Its status is not checked: the load goes on with what the
  // cabin read.
  object_.PassengerCabin->LoadCabin(object_.Content(), object_.Folder + name, object_.PathNetwork.get());
}

bool TObjectLoader::PassOneKeyword(const std::string& line) {
  if (FileListKeyword(line) || KindKeyword(line)) return true;
  if (line == "[model]") {
    object_.ModelFile = Text();
  } else if (line == "[sound]") {
    object_.SoundFile = Text();
  } else if (line == "[sound_ai]") {
    object_.AiSoundFile = Text();
  } else if (line == "[paths]") {
    ReadPathNetwork();
  } else if (line == "[passengercabin]") {
    ReadPassengerCabin();
  } else if (line == "[onlyeditor]") {
    // An editor-only object also gets no collision.
    object_.OnlyEditor = true;
    object_.NoCollision = true;
  } else if (line == "[complexity]") {
    // Clamped to 0 ... 3: -5 gives 0 and 7 gives 3.
    object_.Complexity = static_cast<uint8_t>(std::min(3, std::max(0, Int())));
  } else if (line == "[absheight]") {
    object_.AbsHeight = true;
  } else if (line == "[rendertype]") {
    object_.RenderType = RenderTypeOfWord(Text());
  } else if (line == "[depot]" || line == "[petrolstation]") {
    object_.Depot = true;
  } else if (line == "[friendlyname]") {
    object_.FriendlyName = Text();
  } else if (line == "[groups]") {
    // Each [groups] replaces the groups read before.
    object_.Groups = Names(Count());
  } else if (line == "[LightMapMapping]") {
    // Turns off map lighting. After pass 2, Load also sets GlobalLightMap on every material of the
    // model.
    object_.LightMapMapping = true;
    object_.MapLighting = false;
  } else if (line == "[NightMapMode]") {
    object_.NightMapMode = Byte();
  } else if (line == "[splinehelper]") {
    TSplineHelper helper;
    // Relative to the content's main folder, not to the object's folder.
    helper.Path = object_.Content().MainFolder + "\\" + Text();
    for (float& value : helper.Values) value = Float();
    object_.SplineHelpers.push_back(std::move(helper));
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Pass 2

bool TObjectLoader::PhysicsKeyword(const std::string& line) {
  if (line == "[mass]") {
    object_.Mass = Float();
  } else if (line == "[momentofintertia]") {
    // Locals fix the order of the three reads; as call arguments, their order would be
    // unspecified.
    const float a = Float();
    const float b = Float();
    const float c = Float();
    object_.SetMomentOfInertiaFromFile(a, b, c);
  } else if (line == "[cog]") {
    object_.CentreOfGravity = Position();
    object_.CentreOfGravityGiven = true;
  } else if (line == "[boundingbox]") {
    // Size first, then centre, both swapped. Pass 2 runs after SetUpFromModel, so these replace
    // the box taken from the model.
    const Vector3f size = Position();
    object_.HalfExtents = {size.x / 2, size.y / 2, size.z / 2};
    object_.BoxCentre = Position();
  } else if (line == "[collision_mesh]") {
    object_.CollisionMeshName = Text();
    // The collision mesh is taken from the "model" subfolder of the object's folder.
    object_.SetCollisionMesh(object_.Folder + "model\\" + object_.CollisionMeshName);
  } else if (line == "[nocollision]") {
    object_.NoCollision = true;
  } else if (line == "[fixed]") {
    object_.Fixed = true;
  } else if (line == "[crashmode_pole]") {
    object_.CrashModePole = true;
    for (float& value : object_.CrashModeValues) value = Float();
  } else if (line == "[surface]") {
    // A surface is always fixed and drops the default collision.
    object_.Fixed = true;
    object_.Surface = true;
    object_.CollisionDefault = false;
  } else {
    return false;
  }
  return true;
}

bool TObjectLoader::AttachmentKeyword(const std::string& line) {
  Matrix4f step;
  if (line == "[new_attachment]") {
    // Starts an identity attachment. The steps below multiply onto it; this keyword has no step of
    // its own.
    object_.Attachments.push_back(IdentityMatrix);
    return true;
  } else if (line == "attach_trans") {
    const Vector3f offset = Position();
    D3DXMatrixTranslation(&step, offset.x, offset.y, offset.z);
  } else if (line == "attach_rot_x") {
    D3DXMatrixRotationX(&step, DegToRad(Float()));
  } else if (line == "attach_rot_y") {
    // The file's y axis is the stored z axis, as in Swapped, so the file's y rotation turns about
    // z, and its z rotation about y.
    D3DXMatrixRotationZ(&step, DegToRad(Float()));
  } else if (line == "attach_rot_z") {
    D3DXMatrixRotationY(&step, DegToRad(Float()));
  } else {
    return false;
  }
  // The step is built first, so its value lines are read before the owner is checked. It is
  // multiplied on the right: last = last × step.
  Matrix4f& last = LastAttachment();
  D3DXMatrixMultiply(&last, &last, &step);
  return true;
}

bool TObjectLoader::PathKeyword(const std::string& line) {
  if (line == "[path]") {
    // Ten values in fixed order: the start position takes three lines, so the block has twelve
    // value lines.
    TObjectPathInfo path;
    path.StartPos = Position();
    path.Heading = Float();
    path.Radius = Float();
    path.Length = Float();
    path.GradeStart = Float();
    path.GradeEnd = Float();
    path.PathType = Byte();
    path.PathWidth = Float();
    path.PathDirection = Byte();
    path.Blinker = Byte();
    object_.CrossingPaths.push_back(std::move(path));
  } else if (line == "[use_traffic_light]") {
    // The value line is read before the owning path is looked up.
    const int32_t light = Int();
    LastPath().TrafficLight = light;
  } else if (line == "[crossingproblem]") {
    LastPath().CrossingProblem = true;
  } else if (line == "[blockpath]") {
    TBlockedPath blocked;
    blocked.PathNumber = Int();
    blocked.Mode = Byte();
    LastPath().BlockedPaths.push_back(blocked);
  } else {
    return false;
  }
  return true;
}

bool TObjectLoader::TrafficLightKeyword(const std::string& line) {
  TAmpelGroup& group = object_.TrafficLights;
  if (line == "[traffic_lights_group]") {
    // Sets the period and resets the state; lights and marks read before are kept.
    group.CompletePeriod = Float();
    group.State = 0;
  } else if (line == "[traffic_light]") {
    TAmpel light;
    light.Name = Text();
    group.Lights.push_back(std::move(light));
  } else if (line == "[phase]") {
    TAmpelPhase phase;
    phase.State = Byte();
    phase.Duration = Float();
    LastLight().Phases.push_back(phase);
  } else if (line == "[approachdist]") {
    const float distance = Float();
    LastLight().ApproachDistance = distance;
  } else if (line == "[traffic_light_stop]" || line == "[traffic_light_jump]") {
    TAmpelMark mark;
    mark.Light = Int();
    mark.Time = Float();
    // Any text but exactly "0" counts as set: "1" and "no" both do.
    mark.OnlyIfNoApproach = Text() != "0";
    // Only a jump mark has the fourth value line.
    if (line == "[traffic_light_jump]") mark.JumpTime = Float();
    group.Marks.push_back(mark);
  } else {
    return false;
  }
  return true;
}

bool TObjectLoader::PassTwoKeyword(const std::string& line) {
  if (PhysicsKeyword(line) || AttachmentKeyword(line) || PathKeyword(line) || TrafficLightKeyword(line)) {
    return true;
  }
  // Camera reflexions are emptied by SetUpFromModel before this pass, so only this pass's blocks
  // remain.
  if (line == "[add_camera_reflexion]") {
    TCameraReflexion reflexion;
    reflexion.Target = Position();
    reflexion.Distance = Float();
    reflexion.FieldOfView = Float();
    reflexion.Yaw = Float();
    reflexion.Pitch = Float();
    reflexion.Flag = 1;
    object_.CameraReflexions.push_back(reflexion);
  } else if (line == "[maplight]") {
    TMapLight light;
    light.Position = Position();
    for (float& value : light.Values) value = Float();
    light.Value = Float();
    object_.MapLights.push_back(light);
  } else if (line == "[nomaplighting]") {
    object_.MapLighting = false;
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Between and after the passes

void TObjectLoader::PutPredefinedStringNames() {
  // For each kind, its predefined string variable names and the least length of the list. A tree
  // has three names and length 4.
  static const std::vector<std::pair<uint8_t, std::pair<TArrayOfString, size_t>>> Predefined = {
      {BusStopObject, {{"name", "pass_enter_max", "pass_enter_min", "pass_exit", "dock_dist"}, 5}},
      {EntryPointObject, {{"name"}, 1}},
      {TrafficLightObject, {{"nr_traffic_light"}, 1}},
      {SignalObject, {{"name"}, 1}},
      {TreeObject, {{"texture", "height", "ratio"}, 4}}};
  for (const auto& [kind, entry] : Predefined) {
    if (kind != object_.ObjectKind) continue;
    const auto& [names, length] = entry;
    TArrayOfString& list = object_.StringVarNames;
    // The list only grows, never shrinks. The names then overwrite its first entries, which start
    // as the host's names. For a tree, entry 3 keeps its value, or is empty when the resize added
    // it.
    if (list.size() < length) list.resize(length);
    for (size_t i = 0; i < names.size(); ++i) list[i] = names[i];
  }
}

// Runs after PutPredefinedStringNames, so the string variable lists and the scripts see the
// predefined names. Compiler errors thrown here are caught in LoadObjectWith.
void TObjectLoader::CompileScripts() {
  const TContentFolders& folders = object_.Content().Folders;
  ReadVarNameLists(folders, object_.VarNames, object_.VarListFiles.Paths);
  ReadVarNameLists(folders, object_.StringVarNames, object_.StringVarListFiles.Paths);
  TScriptEnvironment& environment = object_.ScriptEnvironment();
  object_.Constants = LoadConstBlock(environment, object_.Content(), object_.ConstFiles.Paths);
  // Variable names, system names, callbacks, string names and constants are passed together to the
  // compiler.
  object_.ScriptResult = engine::CompileScripts(
      environment, folders, object_.ScriptFiles.Paths, object_.VarNames, object_.SystemVarNames,
      object_.CallbackNames, object_.StringVarNames, object_.Constants.get());
}

TStatus TObjectLoader::LoadModel(const std::string& text) {
  TComplObj& model = *object_.Model;
  // With a [model] keyword, the model file is loaded from the object's folder. Without one, the
  // model is read from the .sco text itself, under the object's file name.
  if (!object_.ModelFile.empty()) {
    return model.LoadModel(context_, object_.Folder + object_.ModelFile, object_.Folder, object_.VarNames,
                           object_.StringVarNames, false);
  }
  const TModelFileSource files(object_.Content().Folders);
  return model.LoadModelFromText(context_, text, object_.FileName, object_.Folder, object_.VarNames,
                                 object_.StringVarNames, false, files);
}

void TObjectLoader::SetUpFromModel() {
  const TComplObj& model = *object_.Model;
  std::vector<Vector3f> lights;
  // Interior lights are numbered 0 ... count - 1, so NearLights entries index this list.
  for (int32_t number = 0; number < model.InteriorLightCount(); ++number) {
    lights.push_back(model.FindInteriorLight(number)->Position);
  }
  AssignNearLights(object_.PathNetwork.get(), lights);
  object_.CameraReflexions.clear();
  object_.BoxAxes = {Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}};
  // Axis-aligned box from the model's extremes: min (-1, 0, -2) and max (1, 3, 2) give half
  // extents (1, 1.5, 2) and centre (0, 1.5, 0).
  object_.HalfExtents = {(model.BoxMax.x - model.BoxMin.x) / 2, (model.BoxMax.y - model.BoxMin.y) / 2,
                         (model.BoxMax.z - model.BoxMin.z) / 2};
  object_.BoxCentre = (model.BoxMax + model.BoxMin) * 0.5f;
}

void TObjectLoader::FinishPhysics() {
  object_.RecomputeInertia();
  object_.RecomputeCorners();
  // Without [cog], the centre of gravity is the box centre, which is the model's or the one from
  // [boundingbox].
  if (!object_.CentreOfGravityGiven) object_.CentreOfGravity = object_.BoxCentre;
}

void TObjectLoader::ComputeColorSchemeIndex() {
  object_.ColorSchemeIndex = -1;
  // Matched without regard to case. When several colour sets use the variable, the last one wins;
  // with none, the index stays -1.
  const int var = IndexOfNoCase(object_.VarNames, "Colorscheme");
  if (var < 0) return;
  const std::vector<TCTCSet>& sets = object_.Model->CtcSets;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (sets[i].Var == var) object_.ColorSchemeIndex = static_cast<int32_t>(i);
  }
}

TStatus TObjectLoader::Load(const std::string& text, const TReopen& reopen) {
  if (TStatus pass = RunPass(text, &TObjectLoader::PassOneKeyword); !pass) return pass;
  PutPredefinedStringNames();
  CompileScripts();
  // The model's report names the file and line where it failed (this file when the model
  // stands in it); the model loader has logged it.
  if (TStatus model = LoadModel(text); !model) return model;
  SetUpFromModel();

  std::string secondText;
  // The file is read a second time for pass 2; for text in memory, the same string comes back.
  if (!reopen(secondText))
    return LoggedLoadFailure(object_.FileName, 0, ObjectNotLoadedText(object_.FileName));
  if (TStatus pass = RunPass(secondText, &TObjectLoader::PassTwoKeyword); !pass) return pass;

  FinishPhysics();
  if (object_.LightMapMapping) {
    for (const auto& mesh : object_.Model->Meshes) {
      for (TMaterialProp& material : mesh->Materials) material.GlobalLightMap = true;
    }
  }
  object_.PathEnds = ComputePathEnds(object_.CrossingPaths);
  // Any open path end makes the height absolute, whatever the file said.
  object_.AbsHeight = object_.AbsHeight || !object_.PathEnds.empty();
  object_.Loaded = true;
  ComputeColorSchemeIndex();
  return {};
}

// The values a load starts from. What the format lets a second load keep (complexity,
// render type, night map mode, friendly name, groups, AI sound file) stays; everything
// a file fills in is emptied so a second load never mixes two files.
void ResetForLoad(TComplMapObj& object, const TScriptHost& host, std::string_view fileName) {
  object.ObjectKind = PlainObject;
  object.Depot = false;
  object.Loaded = false;
  object.KeywordCount = 0;
  object.FileName = std::string(fileName);
  object.Folder = ExtractFilePath(fileName);
  object.ModelFile.clear();
  object.SoundFile.clear();
  object.ResetPhysics();
  object.OnlyEditor = false;
  object.MapLighting = true;
  object.LightMapMapping = false;
  object.CentreOfGravityGiven = false;
  object.AbsHeight = false;
  object.ScriptFiles.Clear();
  object.VarListFiles.Clear();
  object.StringVarListFiles.Clear();
  object.ConstFiles.Clear();
  object.SplineHelpers.clear();
  object.Attachments.clear();
  object.CollisionMeshName.clear();
  // The variable lists start as copies of the host's lists.
  object.VarNames = host.VarNames;
  object.StringVarNames = host.StringVarNames;
  object.Constants.reset();
  object.ScriptResult = TXPC_createReturn();
  object.PassengerCabin.reset();
  object.PathNetwork.reset();
  object.CrossingPaths.clear();
  object.PathEnds.clear();
  object.MapLights.clear();
  object.CameraReflexions.clear();
  object.TrafficLights = TAmpelGroup();
  object.Tree = TTreeInfo();
  object.ColorSchemeIndex = -1;
}

TStatus LoadObjectWith(TRenderContext& context, TComplMapObj& object, std::string_view fileName,
                       const std::string* text) {
  // Reset runs first, so a failed read still leaves the object emptied and marked not loaded.
  ResetForLoad(object, object.Host(), fileName);
  std::string firstText;
  if (text) {
    firstText = *text;
  } else if (!object.Content().Folders.ReadFileBytes(fileName, firstText)) {
    return LoggedLoadFailure(fileName, 0, ObjectNotLoadedText(fileName));
  }
  const std::string name(fileName);
  // Captures by reference; it is used only during this call, while text, name and object live.
  const TReopen reopen = [&](std::string& again) {
    if (text) {
      again = *text;
      return true;
    }
    return object.Content().Folders.ReadFileBytes(name, again);
  };
  // Only exceptions that escape the passes' own handling reach here, such as those from the work
  // between the passes.
  try {
    return TObjectLoader(context, object).Load(firstText, reopen);
  } catch (const std::exception& error) {
    // Between the passes the variable lists, the constants and the scripts are read; the
    // script compiler's errors (EScriptCompileError, the EConvertError of a number token)
    // and what the standard library throws end the load here, with their text.
    return LoggedLoadFailure(fileName, 0, ObjectNotLoadedText(fileName) + " " + error.what());
  }
}

}  // namespace

TStatus TComplMapObj::LoadObject(TRenderContext& context, std::string_view fileName) {
  // A null text means the file is read from the content folders, once for each pass.
  return LoadObjectWith(context, *this, fileName, nullptr);
}

TStatus TComplMapObj::LoadObjectFromText(TRenderContext& context, std::string_view text,
                                         std::string_view fileName) {
  // A copy, so both passes can be given the same string.
  const std::string bytes(text);
  return LoadObjectWith(context, *this, fileName, &bytes);
}

}  // namespace zarv::engine
