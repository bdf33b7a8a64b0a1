/*
 * Compiles the script files of one object into chains of blocks. The files are joined into one
 * text, split into tokens, and the tokens are then compiled from last to first: each new block is
 * put in front of current_, so its Next is already the block for the code after it. Markers such
 * as {init}, {trigger:name} and {macro:name} add no block; they record current_ as the start of a
 * chain, and {end} cuts the chain. {endif}, {else} and {if} work on a stack of open conditions, so
 * they must pair up or compilation throws. Because the text is read backwards, a macro call finds
 * only macros defined later in the text.
 */
#include "engine/objects/script/script_compiler.h"

#include <algorithm>
#include <string_view>

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/objects/script/script_messages.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// FileIndex lets compile errors name the script file the token came from.
struct Token {
  std::string Text;
  size_t FileIndex = 0;  // the file the token starts in
};

// All script files as one line of text, and where each file starts in it.
struct ProgramText {
  std::string Text;
  // Each entry is the offset in Text where that file's first added space would go; a file with no
  // kept lines gets the same offset as the next file.
  std::vector<size_t> FileStarts;
};

struct OpName {
  std::string_view Name;
  uint8_t Op;
};

// Matched against the whole token. CompileToken checks this table only after string literals, "$"
// names, markers and two-character register tokens.
constexpr OpName NumericOps[] = {
    {"d", OpDuplicate},  {"+", OpAdd},           {"-", OpSubtract}, {"/", OpDivide},      {"%", OpModulo},
    {"*", OpMultiply},   {"/-/", OpNegate},      {"=", OpEqual},    {"<", OpLess},        {">", OpGreater},
    {"<=", OpLessEqual}, {">=", OpGreaterEqual}, {"&&", OpAnd},     {"||", OpOr},         {"!", OpNot},
    {"sin", OpSin},      {"min", OpMin},         {"max", OpMax},    {"exp", OpExp},       {"sqrt", OpSqrt},
    {"sqr", OpSqr},      {"sgn", OpSgn},         {"pi", OpPi},      {"random", OpRandom}, {"abs", OpAbs},
    {"trunc", OpTrunc},
};

// Names after the "$".
constexpr OpName StringOps[] = {
    {"msg", OpStrMsg},
    {"d", OpStrDuplicate},
    {"=", OpStrEqual},
    {"<", OpStrLess},
    {">", OpStrGreater},
    {"<=", OpStrLessEqual},
    {">=", OpStrGreaterEqual},
    {"+", OpStrConcat},
    {"*", OpStrRepeat},
    {"length", OpStrLength},
    {"cutBegin", OpStrCutBegin},
    {"cutEnd", OpStrCutEnd},
    {"SetLengthR", OpStrSetLengthR},
    {"SetLengthL", OpStrSetLengthL},
    {"IntToStr", OpStrIntToStr},
    {"IntToStrEnh", OpStrIntToStrEnh},
    {"StrToFloat", OpStrStrToFloat},
};

// Linear scan returning the first match. The result is an int so that -1 can mean "not found"
// apart from every uint8_t operation number.
template <size_t N>
int FindOp(const OpName (&table)[N], std::string_view name) {
  for (const OpName& entry : table) {
    if (entry.Name == name) return entry.Op;
  }
  return -1;
}

// Empty lines and lines starting with an apostrophe are dropped, and every kept line gets a
// leading space. For example, lines "1 2" and "+" become " 1 2 +", so tokens on separate lines
// never run together.
ProgramText JoinSource(const std::vector<TXPC_SourceFile>& scripts) {
  ProgramText program;
  for (const TXPC_SourceFile& script : scripts) {
    program.FileStarts.push_back(program.Text.size());
    for (const std::string& line : SplitLines(script.Text)) {
      if (line.empty() || line[0] == '\'') continue;
      program.Text += ' ';
      program.Text += line;
    }
  }
  return program;
}

// upper_bound finds the first file starting after the position, and the file before it holds the
// position. With starts {0, 5, 5} and position 5, it returns 2: the empty file 1 is skipped
// because it shares file 2's start.
size_t FileAt(const std::vector<size_t>& fileStarts, size_t position) {
  const auto after = std::upper_bound(fileStarts.begin(), fileStarts.end(), position);
  return after == fileStarts.begin() ? 0 : static_cast<size_t>(after - fileStarts.begin()) - 1;
}

// Splits at spaces and tabs; inside double quotes they belong to the token, and the
// quotes stay part of it.
std::vector<Token> Tokenize(const ProgramText& program) {
  std::vector<Token> tokens;
  Token current;
  bool quoted = false;
  auto finishToken = [&] {
    if (current.Text.empty()) return;
    tokens.push_back(std::move(current));
    current = Token();
  };
  // Outside quotes, a space or tab ends the token. Inside quotes, every character is kept, so an
  // unclosed quote makes the rest of the text one token.
  for (size_t i = 0; i < program.Text.size(); ++i) {
    const char c = program.Text[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      finishToken();
      continue;
    }
    // The file is taken from the token's first character, even if the token runs past a file
    // boundary.
    if (current.Text.empty()) current.FileIndex = FileAt(program.FileStarts, i);
    if (c == '"') quoted = !quoted;
    current.Text += c;
  }
  finishToken();
  return tokens;
}

// The tokenizer never yields an empty token, so front() and back() are valid. A lone '"' also
// counts, and AddString then leaves its text empty.
bool IsStringLiteral(const std::string& text) {
  return text.front() == '"' && text.back() == '"';
}

// "{macro:name}", "{trigger:name}": the prefix, a name, and the closing brace.
bool IsNamedMarker(const std::string& text, std::string_view prefix) {
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 && text.back() == '}';
}

std::string MarkerName(const std::string& text, std::string_view prefix) {
  return text.substr(prefix.size(), text.size() - prefix.size() - 1);
}

// "(K.V.name)": kind letter K, variant letter V.
bool IsReference(const std::string& text) {
  // Index 1 is the kind letter and index 3 the variant letter. The name is everything from index 5
  // up to the closing parenthesis, and it may be empty.
  return text.size() >= 6 && text.front() == '(' && text.back() == ')' && text[2] == '.' && text[4] == '.';
}

const TArrayOfString& EmptyNames() {
  static const TArrayOfString empty;
  return empty;
}

class ScriptCompiler {
 public:
  ScriptCompiler(const TScriptEnvironment& environment, const std::vector<TXPC_SourceFile>& scripts,
                 const TArrayOfString& varNames, const TArrayOfString& systemVarNames,
                 const TArrayOfString& callbackNames, const TArrayOfString& stringVarNames,
                 const TXPC_constBlock* constants)
      : environment_(environment),
        scripts_(scripts),
        varNames_(varNames),
        systemVarNames_(systemVarNames),
        callbackNames_(callbackNames),
        stringVarNames_(stringVarNames),
        constants_(constants) {}

  // After the backward pass, any condition still open comes from an {endif} that no {if} closed.
  // FrameAi falls back to Frame only when no {frame_ai} marker set it.
  TXPC_createReturn Compile() {
    const std::vector<Token> tokens = Tokenize(JoinSource(scripts_));
    // Backwards, so that each block can take the chain after it as its successor.
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) CompileToken(*token);
    if (!openConditions_.empty()) ThrowUnmatched(openConditions_.back().EndifToken, "has no {if} before it");
    if (!result_.FrameAi) result_.FrameAi = result_.Frame;
    return std::move(result_);
  }

 private:
  struct OpenCondition {
    TXPC_calcblock_if* Block = nullptr;
    bool HasElse = false;
    Token EndifToken;
  };

  // The order of the checks decides the meaning. A quoted token is always a string, even if it
  // starts with "$". A two-character token starting with 's' or 'l' is always a register
  // operation. Anything unmatched goes to the number parser, which throws on text that is not a
  // number.
  void CompileToken(const Token& token) {
    const std::string& text = token.Text;
    if (IsStringLiteral(text)) return AddString(text);
    if (text[0] == '$') return AddStringOp(text);
    if (text == "{endif}") return OpenConditionAtEndif(token);
    if (text == "{else}") return SwitchToThenBranch(token);
    if (text == "{if}") return CloseConditionAtIf(token);
    if (text == "{init}") return StartEntryHere(result_.Init);
    if (text == "{frame}") return StartEntryHere(result_.Frame);
    if (text == "{frame_ai}") return StartEntryHere(result_.FrameAi);
    if (text == "{end}") return EndChainHere();
    if (IsNamedMarker(text, "{macro:")) return AddMacro(MarkerName(text, "{macro:"));
    if (IsNamedMarker(text, "{trigger:")) return AddTrigger(MarkerName(text, "{trigger:"));
    if (text == "%stackdump%") return AddFunc(OpStackDump);
    if (text.size() == 2 && (text[0] == 's' || text[0] == 'l')) return AddRegisterOp(text);
    if (const int op = FindOp(NumericOps, text); op >= 0) return AddFunc(static_cast<uint8_t>(op));
    if (IsReference(text)) return AddReference(token);
    AddNumber(text);
  }

  // When a marker is reached, everything after it has already been compiled, so current_ is that
  // chain. The code before the marker runs on into it unless an {end} stands between them.
  void StartEntryHere(TXPC_calcblock_gen*& entry) { entry = current_; }
  // The code before {end} does not run on into the code after it.
  void EndChainHere() { current_ = nullptr; }

  // A block owned by the program but not yet in any chain.
  template <typename Block>
  Block* NewBlock() {
    auto block = std::make_unique<Block>();
    Block* raw = block.get();
    block->OwnerNext = std::move(result_.AllBlocks);
    result_.AllBlocks = std::move(block);
    return raw;
  }

  // A block put in front of the current chain, becoming its start.
  template <typename Block>
  Block* PrependBlock() {
    Block* block = NewBlock<Block>();
    block->Next = current_;
    current_ = block;
    return block;
  }

  void AddString(const std::string& text) {
    auto* block = PrependBlock<TXPC_calcblock_string>();
    // Drops the surrounding quotes, so "\"ab\"" stores ab.
    if (text.size() >= 2) block->Text = text.substr(1, text.size() - 2);
  }

  // Unknown "$" names are passed over.
  void AddStringOp(const std::string& text) {
    const int op = FindOp(StringOps, std::string_view(text).substr(1));
    if (op >= 0) AddFunc(static_cast<uint8_t>(op));
  }

  void AddFunc(uint8_t op) { PrependBlock<TXPC_calcblock_func>()->Op = op; }

  // "s3" stores into register 3 and "l3" loads from it. "sx" throws the conversion error for "x"
  // before any block is added.
  void AddRegisterOp(const std::string& text) {
    if (text[1] < '0' || text[1] > '9') throw EConvertError(ConvertErrorIntText(text.substr(1)));
    auto* block = PrependBlock<TXPC_calcblock_cacheOP>();
    block->Register = text[1] - '0';
    block->IsStore = text[0] == 's';
  }

  void AddNumber(const std::string& text) {
    PrependBlock<TXPC_calcblock_value>()->Value = StrToFloat32(text);
  }

  // The body is the chain starting right after the marker and running up to the next {end}.
  void AddMacro(std::string name) {
    macroNames_.push_back(std::move(name));
    macroBodies_.push_back(current_);
  }

  void AddTrigger(std::string name) {
    result_.TriggerNames.push_back(std::move(name));
    result_.Triggers.push_back(current_);
  }

  // {endif} comes first when reading backwards: both branches start as the code after it.
  void OpenConditionAtEndif(const Token& token) {
    auto* block = NewBlock<TXPC_calcblock_if>();
    block->Next = current_;
    block->Else = current_;
    openConditions_.push_back(OpenCondition{block, false, token});
  }

  // At {else}, the branch built so far (B followed by C) becomes Else. Building restarts from C,
  // so the then-branch A also ends in C.
  void SwitchToThenBranch(const Token& token) {
    if (openConditions_.empty()) ThrowUnmatched(token, "has no {endif} after it");
    OpenCondition& open = openConditions_.back();
    if (open.HasElse) ThrowUnmatched(token, "is a second {else} of the same {if}");
    open.HasElse = true;
    open.Block->Else = current_;
    current_ = open.Block->Next;
  }

  // Without an {else}, Else still points at the code after {endif}, so a zero on top skips the
  // body. The innermost open condition is the last one pushed, which is how nested ifs pair up.
  void CloseConditionAtIf(const Token& token) {
    if (openConditions_.empty()) ThrowUnmatched(token, "has no {endif} after it");
    TXPC_calcblock_if* block = openConditions_.back().Block;
    openConditions_.pop_back();
    block->Next = current_;
    current_ = block;
  }

  [[noreturn]] void ThrowUnmatched(const Token& token, std::string_view problem) const {
    throw EScriptCompileError("Script error: \"" + token.Text + "\" (" + FileName(token) + ") " +
                              std::string(problem) + "!");
  }

  // A kind of 'S' builds a storing variable block and 'L' a loading one. Unknown kinds, and 'M'
  // with a variant other than 'L' or 'V', add no block at all.
  void AddReference(const Token& token) {
    const std::string& text = token.Text;
    const char kind = text[1];
    const char variant = text[3];
    const std::string name = text.substr(5, text.size() - 6);
    switch (kind) {
      case 'C':
        return AddConstant(token, name);
      case 'F':
        return AddCurve(token, variant, name);
      case 'L':
      case 'S':
        return AddVariable(token, kind == 'S', variant, name);
      case 'M':
        if (variant == 'L') return AddMacroCall(token, name);
        if (variant == 'V') return AddCallback(token, name);
        return;
      case 'T': {
        auto* block = PrependBlock<TXPC_calcblock_soundtrigger>();
        block->SoundName = name;
        block->WithFileName = variant == 'F';
        return;
      }
      default:
        return;
    }
  }

  // The block is added before the lookup, so after an error it stays in the chain and pushes its
  // default value 0. The index is checked against Values as well as against ConstNames.
  void AddConstant(const Token& token, const std::string& name) {
    auto* block = PrependBlock<TXPC_calcblock_value>();
    const int index = constants_ ? IndexOfNoCase(constants_->ConstNames, name) : -1;
    if (index < 0 || static_cast<size_t>(index) >= constants_->Values.size()) {
      return ReportReferenceError(token, "SC_ErrorInCommand_constantinvalid");
    }
    block->Value = constants_->Values[static_cast<size_t>(index)];
  }

  // When the name cannot be found, the block is marked Disabled and stays in the chain.
  void AddCurve(const Token& token, char variant, const std::string& name) {
    auto* block = PrependBlock<TXPC_calcblock_userfunc>();
    if (variant != 'L') return;
    block->CurveIndex = IndexOfNoCase(constants_ ? constants_->CurveNames : EmptyNames(), name);
    if (block->CurveIndex < 0) {
      block->Disabled = 1;
      ReportReferenceError(token, "SC_ErrorInCommand_functioninvalid");
    }
  }

  // Variant '$' selects the string variables and 'L' the object variables; any other letter
  // selects the system variables.
  void AddVariable(const Token& token, bool isStore, char variant, const std::string& name) {
    auto* block = PrependBlock<TXPC_calcblock_var>();
    block->IsStore = isStore;
    if (variant == 'L') {
      block->VarKind = VarKindObject;
      block->VarIndex = IndexOfNoCase(varNames_, name);
    } else if (variant == '$') {
      block->VarKind = VarKindString;
      block->VarIndex = IndexOfNoCase(stringVarNames_, name);
    } else {
      block->VarKind = VarKindSystem;
      block->VarIndex = IndexOfNoCase(systemVarNames_, name);
    }
    if (block->VarIndex < 0) ReportReferenceError(token, "SC_ErrorInCommand_varinvalid");
  }

  // Only macros whose definitions have already been read are known here, that is, definitions
  // later in the text. If the name is unknown, Body stays null.
  void AddMacroCall(const Token& token, const std::string& name) {
    auto* block = PrependBlock<TXPC_calcblock_macro>();
    const int index = IndexOfNoCase(macroNames_, name);
    if (index < 0) return ReportReferenceError(token, "SC_ErrorInCommand_macroinvalid");
    block->Body = macroBodies_[static_cast<size_t>(index)];
  }

  void AddCallback(const Token& token, const std::string& name) {
    auto* block = PrependBlock<TXPC_calcblock_callback>();
    block->CallbackIndex = IndexOfNoCase(callbackNames_, name);
    if (block->CallbackIndex < 0) ReportReferenceError(token, "SC_ErrorInCommand_macroinvalid");
  }

  // Shows the message through the environment and returns, so compilation goes on with the next
  // token.
  void ReportReferenceError(const Token& token, std::string_view key) const {
    ShowScriptError(environment_, ScriptLanguageText(environment_, "SC_ErrorInCommand") + " \"" + token.Text +
                                      "\" (" + FileName(token) + ") " +
                                      ScriptLanguageText(environment_, key));
  }

  const std::string& FileName(const Token& token) const { return scripts_[token.FileIndex].FileName; }

  const TScriptEnvironment& environment_;
  const std::vector<TXPC_SourceFile>& scripts_;
  const TArrayOfString& varNames_;
  const TArrayOfString& systemVarNames_;
  const TArrayOfString& callbackNames_;
  const TArrayOfString& stringVarNames_;
  const TXPC_constBlock* constants_;

  TXPC_createReturn result_;
  // The start of the chain being built. It begins as null, so the last code in the text ends its
  // chain.
  TXPC_calcblock_gen* current_ = nullptr;
  std::vector<OpenCondition> openConditions_;
  TArrayOfString macroNames_;
  std::vector<TXPC_calcblock_gen*> macroBodies_;
};

}  // namespace

// Each line's position in names becomes the index that variable blocks are compiled to. Files that
// cannot be read are passed over, just like missing ones.
void ReadVarNameLists(const TContentFolders& folders, TArrayOfString& names,
                      const TArrayOfString& fileNames) {
  for (const std::string& fileName : fileNames) {
    if (!folders.FileExists(fileName)) continue;
    std::vector<std::string> lines;
    if (!folders.ReadTextLines(fileName, lines)) continue;
    names.insert(names.end(), lines.begin(), lines.end());
  }
}

TXPC_createReturn CompileScriptTexts(const TScriptEnvironment& environment,
                                     const std::vector<TXPC_SourceFile>& scripts,
                                     const TArrayOfString& varNames, const TArrayOfString& systemVarNames,
                                     const TArrayOfString& callbackNames,
                                     const TArrayOfString& stringVarNames, const TXPC_constBlock* constants) {
  ScriptCompiler compiler(environment, scripts, varNames, systemVarNames, callbackNames, stringVarNames,
                          constants);
  return compiler.Compile();
}

// All files are read before anything is compiled, so a file that cannot be read throws before any
// block exists.
TXPC_createReturn CompileScripts(const TScriptEnvironment& environment, const TContentFolders& folders,
                                 const TArrayOfString& scriptFiles, const TArrayOfString& varNames,
                                 const TArrayOfString& systemVarNames, const TArrayOfString& callbackNames,
                                 const TArrayOfString& stringVarNames, const TXPC_constBlock* constants) {
  std::vector<TXPC_SourceFile> scripts;
  for (const std::string& fileName : scriptFiles) {
    TXPC_SourceFile script{fileName, {}};
    if (!folders.ReadFileBytes(fileName, script.Text)) throw EScriptCompileError(FileNotLoadedText(fileName));
    scripts.push_back(std::move(script));
  }
  return CompileScriptTexts(environment, scripts, varNames, systemVarNames, callbackNames, stringVarNames,
                            constants);
}

}  // namespace zarv::engine
