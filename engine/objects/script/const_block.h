// Constant files: named constants and named curves that scripts refer to by name.
//
//   [const]      a name, then a float
//   [newcurve]   a name; starts an empty curve
//   [pnt]        x, then y: a point of the curve started last
//
// Every other line is ignored. The first file that cannot be read, or the first value
// that is not a number, ends the reading of this file and of all files after it; what
// was read before stays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/curves.h"
#include "engine/objects/script/script_environment.h"

namespace zarv::engine {

class TContentContext;

using TArrayOfString = std::vector<std::string>;

struct TXPC_constBlock {
  std::vector<float> Values;
  TArrayOfString ConstNames;  // parallel to Values
  std::vector<TFuncClass> Curves;
  TArrayOfString CurveNames;  // parallel to Curves
};

// A script or constant file held in memory: its name (for messages) and its bytes.
struct TXPC_SourceFile {
  std::string FileName;
  std::string Text;
};

// Messages go through the environment: its language table and its message switch. Files
// are looked up and numbers read as the content context says.
std::unique_ptr<TXPC_constBlock> LoadConstBlock(const TScriptEnvironment& environment,
                                                const TContentContext& content,
                                                const TArrayOfString& fileNames);
// The same from memory, numbers with '.'; every file exists.
std::unique_ptr<TXPC_constBlock> LoadConstBlockFromTexts(const TScriptEnvironment& environment,
                                                         const std::vector<TXPC_SourceFile>& files);

}  // namespace zarv::engine
