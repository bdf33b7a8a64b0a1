/*
 * Gathers the editor's start-up decisions that need no loaded object: where the main folder is,
 * where each helper file is read from, and what the command line asks for. The helper lookup takes
 * the main folder and an installed data folder found from the program's folder, prefers the main
 * folder's copy of each file, and records which files came from the installed copy for a one-time
 * note. Command-line parsing first splits "--name=value" words, then walks the words once,
 * stopping at the first error, and finally checks that the chosen mode and its files fit together.
 */
#include "tools/objedit/core/editor_environment.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/foundation/numbers.h"
#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Path types: cars, people, rails, air; directions: forward, reverse, both ways.
constexpr int PathTypeCount = 4;
constexpr int DirectionCount = 3;

// Accepts "WIDTHxHEIGHT" with either case of x, so "1024X768" gives 1024 and 768. Width and height
// are written only when both parts parse and lie in 1..MaxRenderSize, so a failed parse leaves the
// defaults untouched.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0;
  int h = 0;
  if (!TryStrToInt(text.substr(0, x), w) || !TryStrToInt(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > MaxRenderSize || h > MaxRenderSize) return false;
  width = w;
  height = h;
  return true;
}

bool ParseFiniteFloat(const std::string& text, std::optional<float>& value) {
  double number = 0;
  // Infinite values, NaN and magnitudes above 1e6 are refused before the narrowing to float; on
  // failure the optional is left as it was.
  if (!TryStrToFloat(text, number) || !std::isfinite(number) || std::abs(number) > 1.0e6) return false;
  value = static_cast<float>(number);
  return true;
}

}  // namespace

std::optional<int> PathTextureIndex(int pathType, int direction) {
  if (pathType < 0 || pathType >= PathTypeCount || direction < 0 || direction >= DirectionCount) {
    return std::nullopt;
  }
  // Directions 0 and 1 share the first texture of a type's pair and direction 2 takes the second:
  // pathType 2 with direction 2 gives 2*2 + 1 = 5, and with direction 1 gives 4.
  return pathType * 2 + direction / 2;
}

std::string InMainFolder(const std::string& mainFolder, const std::string& relativeName) {
  return IncludeTrailingBackslash(mainFolder) + relativeName;
}

std::string StripSplinePath(const std::string& mainFolder) {
  return InMainFolder(mainFolder, StripSplineFile);
}

std::string MarkerMeshPath(const std::string& mainFolder) {
  return InMainFolder(mainFolder, MarkerMeshFile);
}

std::string MainFolderForProgramFolder(const std::string& programFolder) {
  std::string folder = programFolder;
  while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  return ExtractFileDir(folder);
}

std::string RunningProgramFolder() {
  std::error_code ec;
  // The running executable is found through the Linux /proc/self/exe link. Any error or empty
  // result yields an empty folder, which InstalledDataFolder turns into no installed folder.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  return ToContentPath(program.parent_path().string());
}

std::string InstalledDataFolder(const std::string& programFolder) {
  // An unknown program folder gives no installed folder, so LocateHelperFile never looks outside
  // the main folder.
  if (programFolder.empty()) return {};
  return InMainFolder(MainFolderForProgramFolder(programFolder), "share\\zarv");
}

namespace {

// The name to read a helper file by (see THelperFiles); notes the ones taken from the
// installed copy.
std::string LocateHelperFile(const std::string& mainFolder, const std::string& relativeName,
                             bool keepRelative, THelperFiles& files) {
  const std::string inMainFolder = InMainFolder(mainFolder, relativeName);
  // When keepRelative is set (the path textures), the file keeps its relative name; the spline and
  // mesh get the full main-folder name. A file found nowhere also keeps this name, so its later
  // load reports it missing.
  const std::string ownName = keepRelative ? relativeName : inMainFolder;
  // The main folder's copy wins; the installed copy is consulted only when the main folder lacks
  // the file and an installed folder is known.
  if (FileExists(inMainFolder) || files.InstalledFolder.empty()) return ownName;
  const std::string installed = InMainFolder(files.InstalledFolder, relativeName);
  if (!FileExists(installed)) return ownName;
  // Recorded by its relative name, in lookup order, for InstalledHelpersNote.
  files.FromInstalledCopy.push_back(relativeName);
  return installed;
}

}  // namespace

THelperFiles FindHelperFiles(const std::string& mainFolder, const std::string& installedFolder) {
  THelperFiles files;
  files.InstalledFolder = installedFolder;
  // PathTextures and PathTextureNames are both sized by PathTextureCount, so each name fills the
  // slot of the same index.
  for (size_t i = 0; i < PathTextureNames.size(); ++i)
    files.PathTextures[i] = LocateHelperFile(mainFolder, PathTextureNames[i], true, files);
  files.StripSpline = LocateHelperFile(mainFolder, StripSplineFile, false, files);
  files.MarkerMesh = LocateHelperFile(mainFolder, MarkerMeshFile, false, files);
  return files;
}

std::string InstalledHelpersNote(const THelperFiles& files) {
  if (files.FromInstalledCopy.empty()) return {};
  std::string names;
  // Names are joined with ", ", with no separator before the first.
  for (const std::string& name : files.FromInstalledCopy) names += (names.empty() ? "" : ", ") + name;
  return "The main folder lacks helper files; the installed ones in \"" + ToOsPath(files.InstalledFolder) +
         "\" are used: " + names;
}

namespace {

// "--pitch=-30" is "--pitch" "-30": a negative value in a word of its own would read as an
// option of a single dash.
std::vector<std::string> SplitOptionValues(const std::vector<std::string>& args) {
  std::vector<std::string> split;
  for (const std::string& arg : args) {
    const size_t equals = arg.find('=');
    // Only words that start with "--" and have a name before the first "=" are split.
    // "--size=800x600" becomes "--size" and "800x600", and a value holding further "=" keeps them.
    // "--=x" and "-a=b" pass through whole.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos && equals > 2) {
      split.push_back(arg.substr(0, equals));
      split.push_back(arg.substr(equals + 1));
    } else {
      split.push_back(arg);
    }
  }
  return split;
}

}  // namespace

TEditorOptions ParseEditorOptions(const std::vector<std::string>& commandLine) {
  const std::vector<std::string> args = SplitOptionValues(commandLine);
  TEditorOptions options;
  std::vector<std::string> files;
  // The loop ends at the first error, so a later bad word is neither parsed nor reported.
  for (size_t i = 0; i < args.size() && options.Error.empty(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // needValue records the error itself when the option is the last word. Callers then skip
    // reading the value, so i never runs past the end.
    const auto needValue = [&] {
      if (!hasValue) options.Error = arg + " needs a value";
      return hasValue;
    };
    if (arg == "--main-folder") {
      if (needValue()) options.MainFolder = args[++i];
      // "--main-folder=" splits into the option and an empty value, which is refused here.
      if (options.Error.empty() && options.MainFolder.empty()) options.Error = "--main-folder needs a folder";
    } else if (arg == "--render") {
      options.Render = true;
    } else if (arg == "--check") {
      options.Check = true;
    } else if (arg == "--json") {
      options.Json = true;
    } else if (arg == "--strict") {
      options.Strict = true;
    } else if (arg == "--resave") {
      options.Resave = true;
    } else if (arg == "--size") {
      if (needValue() && !ParseSize(args[++i], options.RenderWidth, options.RenderHeight)) {
        options.Error =
            "--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(MaxRenderSize) + ": " + args[i];
      }
    } else if (arg == "--yaw" || arg == "--pitch" || arg == "--distance") {
      std::optional<float>& target =
          arg == "--yaw" ? options.Yaw : (arg == "--pitch" ? options.Pitch : options.Distance);
      if (needValue() && !ParseFiniteFloat(args[++i], target))
        options.Error = arg + " wants a number: " + args[i];
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      options.Error = "unknown option " + arg;
    } else {
      files.push_back(arg);
    }
  }
  if (!options.Error.empty()) return options;

  // At most one of the three modes may be given; none means the window mode.
  if (static_cast<int>(options.Render) + static_cast<int>(options.Check) + static_cast<int>(options.Resave) >
      1) {
    options.Error = "--render, --check and --resave exclude each other";
    return options;
  }
  if (options.Json && !options.Check) {
    options.Error = "--json belongs to --check";
    return options;
  }
  if (options.Strict && !options.Check) {
    options.Error = "--strict belongs to --check";
    return options;
  }
  // Check and resave return here with their files, so the negative-distance test below applies
  // only to the window and --render modes.
  if (options.Check || options.Resave) {
    if (files.empty() || (options.Resave && files.size() != 1)) {
      options.Error = options.Check ? "--check wants at least one FILE.sco" : "--resave wants one FILE.sco";
      return options;
    }
    options.ObjectFiles = files;
    return options;
  }
  if (options.Render) {
    if (files.size() != 2) {
      options.Error = "--render wants FILE.sco OUT.png";
      return options;
    }
    options.ObjectFile = files[0];
    options.RenderOutput = files[1];
  } else {
    if (files.size() > 1) {
      options.Error = "only one object can be opened";
      return options;
    }
    if (!files.empty()) options.ObjectFile = files[0];
  }
  if (options.Distance && *options.Distance < 0) options.Error = "--distance must not be negative";
  return options;
}

std::string ChooseMainFolder(const TEditorOptions& options, const std::string& programFolder) {
  // Without --main-folder, the parent of the program folder is used as it comes, not made
  // absolute.
  if (options.MainFolder.empty()) return MainFolderForProgramFolder(programFolder);
  // The working folder changes to the main folder later, so a relative one is fixed now.
  std::error_code ec;
  // If absolute() fails, the folder is kept as given; otherwise "." and ".." parts are removed
  // lexically and the trailing separator is stripped below.
  const std::filesystem::path absolute = std::filesystem::absolute(options.MainFolder, ec);
  std::string folder = ToContentPath(ec ? options.MainFolder : absolute.lexically_normal().string());
  while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace zarv::tools::objedit
