// The repaint bake from files to file: read the configuration, load the painted bitmap
// and the five layout images at the bitmap's size, bake, and save next to the bitmap.
#pragma once

#include <string>
#include <string_view>

namespace zarv::platform {
class IDirect3DDevice9;
}  // namespace zarv::platform

namespace zarv::tools::lakivo {

using zarv::platform::IDirect3DDevice9;

// The five images a repaint configuration names, each already prefixed with the
// configuration's folder.
struct TRepaintFiles {
  std::string Base, Alpha, Mask, Offset, Scale;
};

// Reads the first five lines (missing lines are empty names). False, with a message
// naming the file, when it cannot be opened.
bool ReadRepaintConfig(std::string_view configPath, TRepaintFiles& files, std::string& error);

// The bitmap's name with the extension ".dds".
std::string RepaintOutputName(std::string_view bitmapPath);

struct TBakeResult {
  bool Ok = false;
  std::string Message;  // why nothing was written, when not Ok
  std::string OutputPath;
};

// Bakes with textures of `device`; writes nothing unless every image other than the
// optional alpha image loaded.
TBakeResult BakeRepaintFiles(platform::IDirect3DDevice9* device, std::string_view configPath,
                             std::string_view bitmapPath);

}  // namespace zarv::tools::lakivo
