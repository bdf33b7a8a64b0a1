// What the editor sets up on its first activation that does not depend on a loaded object:
// the main folder, the helper files it draws paths and markers with, the blink state of
// the selection, and the command line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/namespaces.h"
#include "tools/objedit/core/path_displays.h"

namespace zarv::tools::objedit {

// Path textures, index = path type * 2 + (direction div 2): the first of each pair for
// forward and reverse paths, the second for both ways.
constexpr std::array<const char*, PathTextureCount> PathTextureNames = {
    "texture\\helper_path_cars_1.bmp", "texture\\helper_path_cars_2.bmp", "texture\\helper_path_hum_1.bmp",
    "texture\\helper_path_hum_2.bmp",  "texture\\helper_path_rail_1.bmp", "texture\\helper_path_rail_2.bmp",
    "texture\\helper_path_air_1.bmp",  "texture\\helper_path_air_2.bmp"};
// The texture of a path type and direction; none for values a file may hold but no
// texture exists for (such a path is drawn untextured).
std::optional<int> PathTextureIndex(int pathType, int direction);

// Relative to the main folder.
constexpr const char* StripSplineFile = "helper\\path.sli";
constexpr const char* MarkerMeshFile = "helper\\ks.x";
std::string StripSplinePath(const std::string& mainFolder);
std::string MarkerMeshPath(const std::string& mainFolder);
// mainFolder + "\\" + a name relative to it.
std::string InMainFolder(const std::string& mainFolder, const std::string& relativeName);

// The installed copy of the helper files and of the demo content: share/zarv under the
// folder above the program's (an installed tree; the build lays the same copy out in the
// build folder). A content path.
std::string InstalledDataFolder(const std::string& programFolder);

// Where each helper file is read from: the main folder when it has the file, else the
// installed copy when that has it (so an object opened from anywhere draws as in the demo).
// A file that is in neither keeps its main-folder name and is reported missing when used.
struct THelperFiles {
  // Names relative to the main folder (the working folder) or full names in the installed copy.
  std::array<std::string, PathTextureCount> PathTextures;
  std::string StripSpline;
  std::string MarkerMesh;
  std::string InstalledFolder;
  // The relative names of the files taken from the installed copy.
  std::vector<std::string> FromInstalledCopy;
};
THelperFiles FindHelperFiles(const std::string& mainFolder, const std::string& installedFolder);
// What the editor says once when it uses installed helper files; "" when it uses none.
std::string InstalledHelpersNote(const THelperFiles& files);

// The program lives in a sub-folder of the main folder: the main folder is the parent of
// the program's folder (content paths, without a trailing separator).
std::string MainFolderForProgramFolder(const std::string& programFolder);
// The folder of the running program's file, as a content path; empty when unknown.
std::string RunningProgramFolder();

// The selected path or template is drawn as wireframe while BlinkOn is set; the timer
// toggles it and a new selection shows at once.
struct TBlinkState {
  static constexpr int IntervalMilliseconds = 500;
  bool BlinkOn = false;
  void TimerTick() { BlinkOn = !BlinkOn; }
  void SelectionChanged() { BlinkOn = true; }
};

// ZarvObjEdit [--main-folder DIR] [FILE.sco]
// ZarvObjEdit --no-window [--main-folder DIR] --render FILE.sco OUT.png [--size WxH]
// (every option value may also follow its option after "=", so "--pitch=-30" gives a negative one)
//             [--yaw DEG --pitch DEG --distance M]
// ZarvObjEdit --no-window [--main-folder DIR] --check [--json] [--strict] FILE.sco ...
// ZarvObjEdit --no-window [--main-folder DIR] --resave FILE.sco
// (--no-window and --log are taken off by the common start-up before these are parsed.)
struct TEditorOptions {
  std::string MainFolder;  // empty: the parent of the program's folder
  std::string ObjectFile;  // the object to open (window) or to draw (--render)
  std::string RenderOutput;
  bool Render = false;
  int RenderWidth = 800;
  int RenderHeight = 600;
  std::optional<float> Yaw;
  std::optional<float> Pitch;
  std::optional<float> Distance;
  bool Check = false;
  bool Json = false;
  bool Strict = false;  // --check fails on warnings too
  bool Resave = false;
  std::vector<std::string> ObjectFiles;  // of --check and --resave
  std::string Error;                     // non-empty when the command line is malformed
};

// The largest picture --render draws in either direction.
constexpr int MaxRenderSize = 8192;

TEditorOptions ParseEditorOptions(const std::vector<std::string>& args);
// The main folder the options ask for, else the one of the program's folder.
std::string ChooseMainFolder(const TEditorOptions& options, const std::string& programFolder);

}  // namespace zarv::tools::objedit
