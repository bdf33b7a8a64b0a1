// The repaint bake from files to file: read the configuration, load the painted bitmap
// and the five layout images at the bitmap's size, bake, and save next to the bitmap.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/report.h"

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

// Reads the first five lines (missing lines are empty names). A configuration that cannot
// be opened is reported with a reason naming it.
engine::TResult<TRepaintFiles> ReadRepaintConfig(std::string_view configPath);

// The bitmap's name with the extension ".dds".
std::string RepaintOutputName(std::string_view bitmapPath);

// Bakes with textures of `device`; writes nothing unless every image other than the
// optional alpha image loaded. The result is the path written (RepaintOutputName), or the
// report of why nothing was: its reason is the text the user reads, its file the one that
// failed.
engine::TResult<std::string> BakeRepaintFiles(platform::IDirect3DDevice9* device, std::string_view configPath,
                                              std::string_view bitmapPath);

}  // namespace zarv::tools::lakivo
