// A scenery object as its .sco file defines it: the model (named or written inside the
// file), scripts, sound files, passenger cabin and path network it names, and its own data:
// physics values, crossing paths, traffic-light programs, spline templates, map lights and
// flags. The junction editor loads one, edits its crossing paths, templates and traffic
// lights in place and saves it.
//
// File format: a line that equals a keyword exactly starts a block with a fixed number of
// value lines; every other line is ignored; "-<DISABLED>-" ... "-<ENABLED>-" is skipped.
// The file is read twice: the first pass collects the names of the files the object needs
// (so that the scripts and the model can be loaded), the second reads what depends on the
// model (physics values, paths, traffic lights). Line errors count every line of the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/foundation/report.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/physics/phys_obj.h"
#include "engine/objects/scenery/object_paths.h"
#include "engine/objects/scenery/passenger_cabin.h"
#include "engine/objects/scenery/path_network.h"
#include "engine/objects/script/const_block.h"
#include "engine/objects/script/script_compiler.h"
#include "engine/render/camera.h"

namespace zarv::engine {

struct TTreeInfo {
  std::string Texture;
  std::array<float, 4> Values{0, 0, 0, 0};  // in file order
};

// A spline template placed with the object. Values 0 to 2 are the position as x, height, y
// (not swapped like the other positions of the file), 3 the heading in degrees; 4 and 5 are
// kept as read (0 for templates created in the editor).
struct TSplineHelper {
  std::array<float, 6> Values{0, 0, 0, 0, 0, 0};
  std::string Path;  // the context's MainFolder + "\" + the name the file gives
};

struct TMapLight {
  Vector3f Position;
  std::array<float, 3> Values{0, 0, 0};
  float Value = 0;
};

struct TAmpelPhase {
  float Duration = 0;  // seconds
  uint8_t State = 0;   // 0 ... 12
};

// One traffic light of the object's traffic-light system.
class TAmpel {
 public:
  std::string Name;
  std::vector<TAmpelPhase> Phases;
  float SimulationValue = 12.0f;
  uint8_t SimulationState = 3;
  std::array<int32_t, 2> SimulationFields{0, 0};
  float ApproachDistance = 10.0f;
};

constexpr float DefaultApproachDistance = 10.0f;

// A stop mark (JumpTime < 0) or a jump mark of the traffic-light program.
struct TAmpelMark {
  int32_t Light = 0;
  float Time = 0;
  float JumpTime = -1;
  bool OnlyIfNoApproach = false;
};

class TAmpelGroup {
 public:
  std::vector<TAmpel> Lights;
  std::vector<TAmpelMark> Marks;
  float CompletePeriod = 0;
  uint8_t State = 0;
  int32_t SimulationField = 0;
};

// File names as the .sco writes them and the full paths handed on (folder + "\" + name;
// the folder already ends with a separator, which the file layer accepts doubled).
struct TObjectFileList {
  TArrayOfString Names;
  TArrayOfString Paths;
  void Clear() {
    Names.clear();
    Paths.clear();
  }
};

// What a host program hands to every object it loads: its predefined script variables and
// the tables of the script compiler. The junction editor hands nothing.
struct TScriptHost {
  TArrayOfString VarNames;
  TArrayOfString StringVarNames;
  TArrayOfString SystemVarNames;
  TArrayOfString CallbackNames;
  float* SharedValue = nullptr;         // the cell of every instance's predefined variables
  std::vector<float*> SystemVarValues;  // parallel to SystemVarNames
  // The host's script environment (not owned); none: the object keeps one of its own.
  TScriptEnvironment* Environment = nullptr;
};

enum TObjectKind : uint8_t {
  PlainObject = 0,
  BusStopObject = 1,
  EntryPointObject = 3,
  TrafficLightObject = 4,
  SignalObject = 5,
  TreeObject = 6,
  CarParkObject = 7,
  HelpArrowObject = 8,
};

// What SaveObject would write, built in full before anything touches the file.
struct TObjectText {
  std::string Bytes;
  std::vector<std::string> Warnings;  // for the log and the user
  std::string Error;                  // non-empty: nothing may be written
};

class TComplMapObj : public TPhysObj {
 public:
  // The object reads and writes its files as `content` says (main folder, numbers, kept
  // model text); the context outlives the object.
  explicit TComplMapObj(TContentContext& content, const TScriptHost& host = {});
  TComplMapObj(const TComplMapObj&) = delete;
  TComplMapObj& operator=(const TComplMapObj&) = delete;
  ~TComplMapObj() override;

  // Reads the .sco file and everything it names. Fails when the file cannot be opened, a
  // line is bad, the scripts do not compile or the model fails: the failure is logged and
  // returned with the file it lies in (this one, or the model's file when the model
  // failed), the line where known and the text of the log line. Nothing is thrown.
  // The model's meshes and textures are created in `context`.
  virtual TStatus LoadObject(TRenderContext& context, std::string_view fileName);
  // The same with the .sco text in memory (the files it names are read from disk); fileName
  // gives the folder and names the file in messages.
  TStatus LoadObjectFromText(TRenderContext& context, std::string_view text, std::string_view fileName);

  // The text SaveObject writes. Refuses (Error set) when a value is not a finite number.
  TObjectText BuildObjectText() const;
  // Writes FileName anew through a temporary file and a rename, so a failure leaves the
  // previous file as it was. Failure: the error is logged and returned as an ObjectSave
  // report; warnings (a template outside the main folder) are logged and kept in
  // LastSaveWarnings.
  TStatus SaveObject();

  // The predefined variables of the host come first in VarNames.
  int32_t PredefinedVarCount() const { return static_cast<int32_t>(host_.VarNames.size()); }
  const TScriptHost& Host() const { return host_; }
  // Where the object's scripts and constants report: the host's environment, else its own.
  TScriptEnvironment& ScriptEnvironment() { return host_.Environment ? *host_.Environment : ownEnvironment_; }

  TObjectFileList ScriptFiles;
  TObjectFileList VarListFiles;
  TObjectFileList StringVarListFiles;
  TObjectFileList ConstFiles;
  std::string ModelFile;  // empty: the model keywords stand in the .sco itself
  std::unique_ptr<TPassengerCabin> PassengerCabin;
  bool AbsHeight = false;
  bool Loaded = false;
  // Lines of the last load that were keywords of a scenery object file (the model's own
  // keywords not counted): none in a file that is no scenery object at all.
  int32_t KeywordCount = 0;
  TArrayOfString Groups;
  std::string FriendlyName;
  std::string FileName;
  std::string Folder;  // with a trailing separator
  std::string SoundFile;
  std::string AiSoundFile;
  float* PauseValue = nullptr;    // the host's "Pause" cell
  float* NoSoundValue = nullptr;  // the host's "NoSound" cell
  uint8_t Complexity = 0;
  float* SharedValue = nullptr;
  uint8_t ObjectKind = PlainObject;
  bool Depot = false;
  TTreeInfo Tree;
  bool OnlyEditor = false;
  uint8_t RenderType = 4;
  TArrayOfString VarNames;
  TArrayOfString StringVarNames;
  TArrayOfString SystemVarNames;
  TArrayOfString CallbackNames;
  TXPC_createReturn ScriptResult;
  std::unique_ptr<TXPC_constBlock> Constants;
  std::vector<Matrix4f> Attachments;
  std::vector<TMapLight> MapLights;
  bool MapLighting = true;
  bool LightMapMapping = false;
  uint8_t NightMapMode = 0;
  TAmpelGroup TrafficLights;
  int32_t ColorSchemeIndex = -1;
  std::unique_ptr<TComplObj> Model;
  std::unique_ptr<TPathManager> PathNetwork;
  std::vector<TObjectPathInfo> CrossingPaths;
  std::vector<PathEndPoint> PathEnds;
  std::vector<TCameraReflexion> CameraReflexions;  // one camera each in an instance
  std::vector<TSplineHelper> SplineHelpers;
  // The collision mesh as the file names it (below the object's model folder), so that a
  // save writes back the same line.
  std::string CollisionMeshName;
  bool CentreOfGravityGiven = false;

  std::vector<std::string> LastSaveWarnings;

  TContentContext& Content() const { return content_; }

 private:
  TContentContext& content_;
  TScriptHost host_;
  TScriptEnvironment ownEnvironment_;
};

// "The object \"<file>\" could not be loaded!"
std::string ObjectNotLoadedText(std::string_view fileName);
// "Object <file> could not be saved!"
std::string ObjectNotSavedText(std::string_view fileName);

}  // namespace zarv::engine
