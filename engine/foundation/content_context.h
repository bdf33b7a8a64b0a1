// What loading and writing content depends on besides the files themselves: the main
// folder, the number format, what the model loader keeps, the host's fonts and the count
// of sound buffers. A program makes one and hands it to the objects it loads; each object
// keeps a reference to the context it was made with, so two documents with different main
// folders live side by side in one process and nothing is set and put back around a load.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/content_folders.h"

namespace zarv::engine {

struct TOFT;

class TContentContext {
 public:
  TContentContext() = default;
  explicit TContentContext(std::string mainFolder) : Folders(std::move(mainFolder)) {}
  // Objects refer to their context: a copy would split the sound count and the settings.
  TContentContext(const TContentContext&) = delete;
  TContentContext& operator=(const TContentContext&) = delete;

  // Where the content names of this context are looked up: relative ones in the main
  // folder, with folder listings of this context's own. Every file call that reads content
  // goes through it, so the working folder of the process never matters.
  platform::TContentFolders Folders;
  // The content folder without a trailing separator (the one of Folders); spline templates
  // are written relative to it.
  std::string& MainFolder = Folders.MainFolder;
  // The separator of decimal numbers in the content files this context reads and writes.
  char DecimalSeparator = '.';
  // When set, a model load keeps the text of the model keywords it read in KeptText, so
  // that a scenery object with its model written inside can be saved again. The junction
  // editor sets it.
  bool KeepModelText = false;
  // The host's fonts for text textures; none (the editor) gives text textures without
  // text. Not owned.
  const std::vector<TOFT>* HostFontList = nullptr;
  // Sound buffers alive in the sound packs of this context.
  int32_t LoadedSoundCount = 0;
};

}  // namespace zarv::engine
