// The script compiler: turns the script files of one scenery object into chains of
// blocks (script_blocks.h).
//
// Source: every non-empty line not starting with an apostrophe, joined with single
// spaces; tokens are separated by spaces and tabs, a double quote keeps them together.
// The language is postfix: "(L.L.a) 2 * (S.L.b)" stores a * 2 in b. Entry points
// ({init}, {frame}, {frame_ai}), triggers ({trigger:name}) and macros ({macro:name}) name
// the code after them, up to the next {end}.
//
// Limits: a macro can only be called from text before its definition, so no macro can
// reach itself; {if}, {else} and {endif} must pair up, or compilation fails.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/objects/script/const_block.h"
#include "engine/objects/script/script_blocks.h"

namespace zarv::platform {
class TContentFolders;
}

namespace zarv::engine {

// A structural error that ends compilation: a script file that cannot be read, or an
// {if}, {else} or {endif} without its partner. (A number token that is not a number ends
// it with the EConvertError of the number parser.)
class EScriptCompileError : public std::runtime_error {
 public:
  explicit EScriptCompileError(const std::string& message) : std::runtime_error(message) {}
};

// The compiled program of one object. Moving it keeps every block where it is.
struct TXPC_createReturn {
  TXPC_calcblock_gen* Init = nullptr;
  TXPC_calcblock_gen* Frame = nullptr;
  TXPC_calcblock_gen* FrameAi = nullptr;  // Frame when the scripts have no {frame_ai}
  std::vector<TXPC_calcblock_gen*> Triggers;
  TArrayOfString TriggerNames;  // parallel to Triggers
  // The block created last; through OwnerNext it owns all the others.
  std::unique_ptr<TXPC_calcblock_gen> AllBlocks;
};

// Appends every line (empty ones too) of each existing file to `names`; files that do
// not exist are passed over. Relative names mean files of the folders' main folder.
void ReadVarNameLists(const platform::TContentFolders& folders, TArrayOfString& names,
                      const TArrayOfString& fileNames);

// Throws EScriptCompileError or EConvertError (see above). Reference errors (unknown
// variable, constant, curve, macro or callback) show a message box and leave a block
// that does nothing.
// Messages go through the environment: its language table and its message switch. The
// script files are read through `folders`.
TXPC_createReturn CompileScripts(const TScriptEnvironment& environment,
                                 const platform::TContentFolders& folders, const TArrayOfString& scriptFiles,
                                 const TArrayOfString& varNames, const TArrayOfString& systemVarNames,
                                 const TArrayOfString& callbackNames, const TArrayOfString& stringVarNames,
                                 const TXPC_constBlock* constants);

// The same from memory.
TXPC_createReturn CompileScriptTexts(const TScriptEnvironment& environment,
                                     const std::vector<TXPC_SourceFile>& scripts,
                                     const TArrayOfString& varNames, const TArrayOfString& systemVarNames,
                                     const TArrayOfString& callbackNames,
                                     const TArrayOfString& stringVarNames, const TXPC_constBlock* constants);

}  // namespace zarv::engine
