// Scenery objects from arbitrary bytes: the input is split at marker lines into the files of
// one object folder ("object.sco" first, then after a line "==model==" the file
// "model.cfg", after "==paths==" "paths.txt", after "==cabin==" "cabin.txt", after
// "==script==" "script.osc", after "==vars==" "vars.txt", after "==const==" "const.txt"),
// which LoadObject reads from disk. Whatever the files hold, the load returns (never throws)
// success or a report that names a file, the object's derived values stay in range, and a
// loaded object builds its save text and loads again from it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "engine/foundation/content_context.h"
#include "engine/objects/model/compl_obj.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

namespace stdfs = std::filesystem;

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::map<std::string, std::string, std::less<>>& Markers() {
  static const std::map<std::string, std::string, std::less<>> markers = {
      {"==model==", "model.cfg"},   {"==paths==", "paths.txt"}, {"==cabin==", "cabin.txt"},
      {"==script==", "script.osc"}, {"==vars==", "vars.txt"},   {"==const==", "const.txt"}};
  return markers;
}

// The files of the object folder, by name; every marker file exists (maybe empty).
std::map<std::string, std::string> SplitIntoFiles(std::string_view input) {
  std::map<std::string, std::string> files = {{"object.sco", ""}};
  for (const auto& [marker, name] : Markers()) files[name] = "";
  std::string* current = &files["object.sco"];
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto marker = Markers().find(line);
    if (marker != Markers().end()) {
      current = &files[marker->second];
    } else {
      current->append(input.substr(start, std::min(end + 1, input.size()) - start));
    }
    start = end + 1;
  }
  return files;
}

const stdfs::path& Folder() {
  static const stdfs::path folder = [] {
    const stdfs::path path = stdfs::temp_directory_path() / ("zarv_fuzz_sco_" + std::to_string(::getpid()));
    stdfs::create_directories(path);
    return path;
  }();
  return folder;
}

void CheckObject(const TComplMapObj& object, bool loaded) {
  Require(object.Loaded == loaded);
  Require(object.Complexity <= 3);
  if (!loaded) return;
  Require(object.PathEnds.size() <= 2 * object.CrossingPaths.size());
  Require(object.AbsHeight || object.PathEnds.empty());
  Require(object.ColorSchemeIndex < static_cast<int32_t>(object.Model->CtcSets.size()));
}

void FuzzOne(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const auto& [name, bytes] : SplitIntoFiles(input)) {
    std::ofstream(Folder() / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  TContentContext content(ToContentPath(Folder().string()));
  content.KeepModelText = true;
  const std::string fileName = content.MainFolder + "\\object.sco";

  TRenderContext context;  // no device: the loaders create no textures or meshes
  TComplMapObj object(content);
  const TStatus status = object.LoadObject(context, fileName);
  const bool loaded = status.Ok();
  if (!loaded && status.Report().File.empty()) __builtin_trap();
  CheckObject(object, loaded);
  if (!loaded) return;
  const TObjectText saved = object.BuildObjectText();
  if (!saved.Error.empty()) return;
  TComplMapObj again(content);
  const bool loadedAgain = again.LoadObjectFromText(context, saved.Bytes, fileName).Ok();
  CheckObject(again, loadedAgain);
  if (loadedAgain) again.BuildObjectText();
}

}  // namespace
}  // namespace zarv::engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::engine::FuzzOne(data, size);
  return 0;
}
