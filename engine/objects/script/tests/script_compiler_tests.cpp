/*
 * Tests the script compiler, which turns postfix script text from one or more files into chains of
 * blocks linked by Next, with entry points for init, frame, frame_ai, triggers and macros. Each
 * test compiles through the fixture, which supplies fixed tables of object, system, callback and
 * string variable names and a constant block. The test then reads the chains back with Describe or
 * runs them with RunScript against varValues. Unknown names are reported through ShowScriptError
 * and compile to placeholder blocks, while bad numbers and unbalanced conditions throw. The
 * expected report order and {if} pairing show that tokens are compiled from the end of the text
 * back to its start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/content_context.h"
#include "engine/foundation/keyword_file.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/testing/recorded_reports.h"
#include "engine/objects/script/script_compiler.h"
#include "engine/objects/script/script_messages.h"

namespace zarv::engine {

namespace {

// The token of each operation number, in order.
const char* const kOpTokens[OpCount] = {
    "d",           "+",           "-",       "/",         "%",           "*",
    "sin",         "pi",          "random",  "abs",       "=",           "<",
    ">",           "<=",          ">=",      "&&",        "||",          "!",
    "/-/",         "min",         "max",     "exp",       "sqr",         "sqrt",
    "sgn",         "trunc",       "$msg",    "$IntToStr", "$StrToFloat", "$IntToStrEnh",
    "$+",          "$*",          "$length", "$cutBegin", "$cutEnd",     "$SetLengthR",
    "$SetLengthL", "$=",          "$d",      "$<",        "$>",          "$<=",
    "$>=",         "%stackdump%",
};

// Renders one block as short text. A value uses FloatToStr, a string is quoted, and an operation
// shows its token. A variable shows load or store, its kind number, a colon and its index. A
// register shows s or l and its number, a curve shows its index with :off when disabled, and any
// other kind shows "?". The tests' expected strings are written in these renderings.
std::string DescribeBlock(const TXPC_calcblock_gen* block) {
  if (auto* value = dynamic_cast<const TXPC_calcblock_value*>(block)) return FloatToStr(value->Value);
  if (auto* text = dynamic_cast<const TXPC_calcblock_string*>(block)) return "\"" + text->Text + "\"";
  // kOpTokens is indexed by operation number, so comparing the rendering with the source token
  // checks the token-to-number mapping.
  if (auto* func = dynamic_cast<const TXPC_calcblock_func*>(block)) return kOpTokens[func->Op];
  if (auto* var = dynamic_cast<const TXPC_calcblock_var*>(block)) {
    return std::string(var->IsStore ? "store" : "load") + std::to_string(var->VarKind) + ":" +
           std::to_string(var->VarIndex);
  }
  if (auto* cache = dynamic_cast<const TXPC_calcblock_cacheOP*>(block)) {
    return (cache->IsStore ? "s" : "l") + std::to_string(cache->Register);
  }
  if (dynamic_cast<const TXPC_calcblock_if*>(block)) return "if";
  // A macro call with no body, as a name that was not found leaves it, shows macro:none.
  if (auto* macro = dynamic_cast<const TXPC_calcblock_macro*>(block))
    return macro->Body ? "macro" : "macro:none";
  if (auto* curve = dynamic_cast<const TXPC_calcblock_userfunc*>(block)) {
    return "curve:" + std::to_string(curve->CurveIndex) + (curve->Disabled ? ":off" : "");
  }
  if (auto* callback = dynamic_cast<const TXPC_calcblock_callback*>(block)) {
    return "callback:" + std::to_string(callback->CallbackIndex);
  }
  if (auto* sound = dynamic_cast<const TXPC_calcblock_soundtrigger*>(block)) {
    return (sound->WithFileName ? "soundfile:" : "sound:") + sound->SoundName;
  }
  return "?";
}

// The blocks of a chain in execution order, following Next (the then-branch of a condition).
std::string Describe(const TXPC_calcblock_gen* block) {
  std::string text;
  for (; block; block = block->Next) text += (text.empty() ? "" : " ") + DescribeBlock(block);
  return text;
}

class ScriptCompilerTest : public ::testing::Test {
 protected:
  // The constants are Max = 10 and Half = 0.5, plus one curve, ramp, from (0,0) to (10,100).
  // objectVars points into varValues, so a store to object variable i changes varValues[i]. The
  // run context sees the same curves the compiler resolved against.
  ScriptCompilerTest() {
    constants.ConstNames = {"Max", "Half"};
    constants.Values = {10, 0.5f};
    constants.CurveNames = {"ramp"};
    constants.Curves.resize(1);
    constants.Curves[0].Points = {{0, 0}, {10, 100}};
    for (float& value : varValues) objectVars.push_back(&value);
    context.ObjectVars = &objectVars;
    context.Curves = &constants.Curves;
  }

  // Every single-text compile is named main.osc, which is the file name the expected messages
  // quote.
  TXPC_createReturn Compile(const std::string& text) { return CompileFiles({{"main.osc", text}}); }
  TXPC_createReturn CompileFiles(const std::vector<TXPC_SourceFile>& files) {
    return CompileScriptTexts(environment, files, varNames, systemNames, callbackNames, stringVarNames,
                              &constants);
  }
  // Returns the text of any exception thrown while compiling, or "no error", so that tests compare
  // it with the expected message.
  std::string CompileError(const std::string& text) {
    try {
      Compile(text);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }
  // Only the reason of each recorded report, in the order the reports were made.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const TReport& report : reports.All) texts.push_back(report.Reason);
    return texts;
  }

  RecordedReports reports;
  TArrayOfString varNames = {"a", "b", "Speed"};
  TArrayOfString systemNames = {"Time", "Pause"};
  TArrayOfString callbackNames = {"Open"};
  TArrayOfString stringVarNames = {"name", "text"};
  TXPC_constBlock constants;
  float varValues[3] = {0, 0, 0};
  TVarList objectVars;
  TScriptEnvironment environment;
  // The context is bound to this fixture's environment, so runs use that environment's message and
  // random state.
  TXPC_RunContext context{environment};
  TContentContext content;
};

TEST_F(ScriptCompilerTest, FrameScriptBecomesAChainInTextOrder) {
  const TXPC_createReturn program = Compile("{frame} (L.L.a) 2 * (S.L.b) {end}");
  EXPECT_EQ(Describe(program.Frame), "load0:0 2 * store0:1");
  // Without a {frame_ai} entry, the frame_ai chain is the frame chain itself.
  EXPECT_EQ(program.FrameAi, program.Frame);
  EXPECT_EQ(program.Init, nullptr);
  varValues[0] = 3;
  // With a = 3 the chain computes 3 * 2 = 6 and stores it into b without popping. RunScript
  // returns the top of the value stack.
  EXPECT_EQ(RunScript(program.Frame, context), 6);
  EXPECT_EQ(varValues[1], 6);
  EXPECT_TRUE(reports.All.empty());
}

TEST_F(ScriptCompilerTest, EveryOperationTokenCompilesToItsNumber) {
  for (const char* token : kOpTokens) {
    // A lone token after {frame} compiles to a single operation block, which Describe turns back
    // into the token.
    const TXPC_createReturn program = Compile(std::string("{frame} ") + token);
    EXPECT_EQ(Describe(program.Frame), token);
  }
}

TEST_F(ScriptCompilerTest, SourceLinesJoinWithSpacesAndCommentLinesAreSkipped) {
  // The first line is a comment, the empty line adds nothing, and the tab separates tokens, so the
  // code is 1 2 +.
  const TXPC_createReturn program = Compile("'{frame} 99\r\n{frame} 1\r\n\r\n2\t+\r\n");
  // A line is a comment only when the apostrophe is its first character.
  EXPECT_EQ(CompileError("{frame} 1\r\n  'x"), ConvertErrorFloatText("'x"));
  EXPECT_EQ(Describe(program.Frame), "1 2 +");
}

TEST_F(ScriptCompilerTest, ApostropheAfterCodeIsATokenAndEndsCompilation) {
  // 'x is taken as a number token, and its failed conversion throws out of the whole compile.
  EXPECT_THROW(Compile("1 2 + 'x"), EConvertError);
  EXPECT_EQ(CompileError("1 2 + 'x"), "''x' ist kein g\xFCltiger Gleitkommawert");
}

TEST_F(ScriptCompilerTest, QuotesKeepSpacesInsideOneToken) {
  const TXPC_createReturn program = Compile("{frame} \"a b\" \"\" \"x\"\t\"two\r\nlines\"");
  // The line break inside the last quote becomes a space, because source lines are joined with
  // spaces. The empty pair gives an empty string.
  EXPECT_EQ(Describe(program.Frame), "\"a b\" \"\" \"x\" \"two lines\"");
  // A quote closed in the middle of a token leaves a single token that is neither a string nor a
  // number.
  EXPECT_EQ(CompileError("\"a b\"c"), ConvertErrorFloatText("\"a b\"c"));
  // A quote left open at the end still makes a string token.
  EXPECT_EQ(Describe(Compile("{frame} 1 \"").Frame), "1 \"\"");
}

TEST_F(ScriptCompilerTest, NumbersUseThePointAndAnythingElseIsAnError) {
  // Exponent and leading-point forms are accepted, and FloatToStr shows 1e3 as 1000.
  EXPECT_EQ(Describe(Compile("{frame} 1.5 -2 1e3 .5").Frame), "1.5 -2 1000 0.5");
  // Only the point separates decimals in scripts, so the comma makes the token fail as a number.
  EXPECT_THROW(Compile("{frame} 1,5"), EConvertError);
  EXPECT_THROW(Compile("{frame} Sin"), EConvertError);  // names are case-sensitive
}

TEST_F(ScriptCompilerTest, RegistersAreDigitsAfterSOrL) {
  EXPECT_EQ(Describe(Compile("{frame} s0 l9 s5").Frame), "s0 l9 s5");
  // After s or l the rest must convert as an integer, so sx fails on x.
  EXPECT_EQ(CompileError("{frame} sx"), ConvertErrorIntText("x"));
}

TEST_F(ScriptCompilerTest, ConditionWithElseRunsOneBranchAndBothContinueAfterEndif) {
  // With a = 5 the stack ends as 3, then the then-value 1, then the condition 5. With a = 0 the
  // else-value 2 takes the middle place. Both branches run on into 3 after {endif}.
  const TXPC_createReturn program = Compile("{frame} (L.L.a) {if} 1 {else} 2 {endif} 3 {end}");
  varValues[0] = 5;
  RunScript(program.Frame, context);
  EXPECT_EQ(context.Values[0], 3);
  EXPECT_EQ(context.Values[1], 1);
  EXPECT_EQ(context.Values[2], 5);  // the condition stays
  varValues[0] = 0;
  RunScript(program.Frame, context);
  EXPECT_EQ(context.Values[0], 3);
  EXPECT_EQ(context.Values[1], 2);
  EXPECT_EQ(context.Values[2], 0);
}

TEST_F(ScriptCompilerTest, ConditionWithoutElseSkipsToEndif) {
  const TXPC_createReturn program = Compile("{frame} (L.L.a) 2 > {if} 7 (S.L.b) {endif} 1 {end}");
  // The fourth block, after load, 2 and >, is the condition. Its Next starts the then path, and
  // Else points straight at the block after {endif}, where both paths meet.
  const auto* condition = dynamic_cast<const TXPC_calcblock_if*>(program.Frame->Next->Next->Next);
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(Describe(condition->Next), "7 store0:1 1");
  EXPECT_EQ(Describe(condition->Else), "1");
  // a = 1 gives 1 > 2 = 0, so the store is skipped and b stays 0. a = 3 takes the then path and
  // stores 7.
  varValues[0] = 1;
  RunScript(program.Frame, context);
  EXPECT_EQ(varValues[1], 0);
  varValues[0] = 3;
  RunScript(program.Frame, context);
  EXPECT_EQ(varValues[1], 7);
}

TEST_F(ScriptCompilerTest, NestedConditionsPairInnermostFirst) {
  const TXPC_createReturn program =
      Compile("{frame} (L.L.a) {if} (L.L.b) {if} 1 {else} 2 {endif} {else} 3 {endif} (S.L.Speed) {end}");
  const float expected[2][2] = {{3, 3}, {2, 1}};  // [a set][b set]
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      varValues[0] = static_cast<float>(a);
      varValues[1] = static_cast<float>(b);
      RunScript(program.Frame, context);
      EXPECT_EQ(varValues[2], expected[a][b]) << "a " << a << " b " << b;
    }
  }
}

TEST_F(ScriptCompilerTest, UnbalancedConditionsAreRejectedWithTheirToken) {
  const struct {
    const char* Script;
    const char* Message;
  } rows[] = {
      {"{frame} 1 {else} 2", "Script error: \"{else}\" (main.osc) has no {endif} after it!"},
      {"{frame} 1 {if} 2", "Script error: \"{if}\" (main.osc) has no {endif} after it!"},
      {"{frame} 1 {endif} 2", "Script error: \"{endif}\" (main.osc) has no {if} before it!"},
      {"{if} {if} 1 {endif}", "Script error: \"{if}\" (main.osc) has no {endif} after it!"},
      {"{if} 1 {else} 2 {else} 3 {endif}",
       "Script error: \"{else}\" (main.osc) is a second {else} of the same {if}!"},
      {"{endif} {if}", "Script error: \"{if}\" (main.osc) has no {endif} after it!"},
  };
  // In "{if} {if} 1 {endif}" the {endif} pairs with the nearer {if}, so the first one is reported.
  // "{endif} {if}" is reported at its {if}, the token met first from the end of the text.
  for (const auto& row : rows) {
    EXPECT_EQ(CompileError(row.Script), row.Message) << row.Script;
    // Unbalanced conditions throw EScriptCompileError, which is distinct from the EConvertError
    // thrown for bad numbers.
    EXPECT_THROW(Compile(row.Script), EScriptCompileError);
  }
}

TEST_F(ScriptCompilerTest, EntryTokensDoNotEndTheChainBeforeThem) {
  // {frame} starts a new entry without ending the chain before it, so {init} 1 runs on into 2.
  // {end} does end the frame chain, so frame_ai gets only 3.
  const TXPC_createReturn program = Compile("{init} 1 {frame} 2 {end} {frame_ai} 3");
  EXPECT_EQ(Describe(program.Init), "1 2");
  EXPECT_EQ(Describe(program.Frame), "2");
  EXPECT_EQ(Describe(program.FrameAi), "3");
}

TEST_F(ScriptCompilerTest, TriggersKeepTheirNamesAndChains) {
  // Trigger names keep their case and are listed in reverse text order. {trigger:close} is
  // followed directly by {trigger:}, so both start at the same block 2. There is no {frame} entry,
  // so Frame is null.
  const TXPC_createReturn program = Compile("{trigger:Click} 1 {end} {trigger:close} {trigger:} 2");
  EXPECT_EQ(program.TriggerNames, (TArrayOfString{"", "close", "Click"}));
  ASSERT_EQ(program.Triggers.size(), 3u);
  EXPECT_EQ(Describe(program.Triggers[0]), "2");
  EXPECT_EQ(Describe(program.Triggers[1]), "2");
  EXPECT_EQ(Describe(program.Triggers[2]), "1");
  EXPECT_EQ(program.Frame, nullptr);
}

TEST_F(ScriptCompilerTest, MacrosDefinedLaterInTheTextAreCalled) {
  const TXPC_createReturn program = Compile(
      "{frame} 3 (M.L.Twice) 1 + (S.L.a) {end} {macro:twice} (M.L.double) {end} {macro:double} 2 * {end}");
  EXPECT_EQ(Describe(program.Frame), "3 macro 1 + store0:0");
  RunScript(program.Frame, context);
  EXPECT_EQ(varValues[0], 7);
  EXPECT_TRUE(reports.All.empty());
}

TEST_F(ScriptCompilerTest, MacroCalledAfterItsDefinitionIsReportedAndDoesNothing) {
  // A macro is known only to calls that come before its definition in the text. This call comes
  // after it, so it gets no body, is reported, and leaves 1 as the result.
  const TXPC_createReturn program = Compile("{macro:m} 5 {end} {frame} 1 (M.L.m) {end}");
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{
                "<SC_ErrorInCommand> \"(M.L.m)\" (main.osc) <SC_ErrorInCommand_macroinvalid>"});
  EXPECT_EQ(reports.All[0].Topic, ReportTopic::Script);
  EXPECT_EQ(Describe(program.Frame), "1 macro:none");
  EXPECT_EQ(RunScript(program.Frame, context), 1);
}

TEST_F(ScriptCompilerTest, AMacroCannotCallItself) {
  // Its own name is not known yet where its body is compiled; a second macro of the same
  // name later in the text is a different macro.
  const TXPC_createReturn program =
      Compile("{frame} (M.L.m) {end} {macro:m} 1 (M.L.m) {end} {macro:m} 2 (M.L.m) {end}");
  EXPECT_EQ(reports.All.size(), 1u);  // the call inside the last one
  RunScript(program.Frame, context);
  EXPECT_EQ(context.Values[0], 2);  // the first macro of the name found is the last in the text
  EXPECT_EQ(context.Values[1], 0);
  // The three steps are the frame's macro block, the last macro's 2, and its bodiless inner call.
  EXPECT_EQ(context.StepsTaken, 3u);
}

TEST_F(ScriptCompilerTest, ReferencesResolveByNameIgnoringCase) {
  // C and F resolve constants and curves. L and S load and store, with the second letter choosing
  // object (L), system (S or x) or string ($) variables, which the block shows as kinds 0, 1 and
  // 2. M.V calls a host callback by name. T makes a sound trigger, and T.F also passes the string
  // top as a file name.
  const struct {
    const char* Token;
    const char* Block;
  } rows[] = {
      {"(C.L.max)", "10"},
      {"(C.x.HALF)", "0.5"},
      {"(F.L.RAMP)", "curve:0"},
      {"(F.X.anything)", "curve:0"},
      {"(L.L.speed)", "load0:2"},
      {"(S.L.B)", "store0:1"},
      {"(L.S.pause)", "load1:1"},
      {"(S.x.time)", "store1:0"},
      {"(L.$.TEXT)", "load2:1"},
      {"(S.$.name)", "store2:0"},
      {"(M.V.open)", "callback:0"},
      {"(T.L.bell)", "sound:bell"},
      {"(T.F.door)", "soundfile:door"},
      {"(T.F.)", "soundfile:"},
      {"(X.L.a)", ""},
      {"(M.Q.a)", ""},
      {"$nothing", ""},
      {"$", ""},
  };
  // Rows with an empty expected block compile to no block at all, and none of the rows makes a
  // report.
  for (const auto& row : rows) {
    EXPECT_EQ(Describe(Compile(std::string("{frame} ") + row.Token).Frame), row.Block) << row.Token;
  }
  EXPECT_TRUE(reports.All.empty());
}

TEST_F(ScriptCompilerTest, UnknownNamesAreReportedAndLeaveInertBlocks) {
  // Each unknown name is reported with the generic key plus a detail key. It compiles to a block
  // with index -1, a disabled curve, a bodiless macro or, for a constant, the value 0.
  const struct {
    const char* Token;
    const char* Key;
    const char* Block;
  } rows[] = {
      {"(C.L.nope)", "SC_ErrorInCommand_constantinvalid", "0"},
      {"(F.L.nope)", "SC_ErrorInCommand_functioninvalid", "curve:-1:off"},
      {"(L.L.nope)", "SC_ErrorInCommand_varinvalid", "load0:-1"},
      {"(S.$.nope)", "SC_ErrorInCommand_varinvalid", "store2:-1"},
      {"(L.S.nope)", "SC_ErrorInCommand_varinvalid", "load1:-1"},
      {"(L.L.)", "SC_ErrorInCommand_varinvalid", "load0:-1"},
      {"(M.L.nope)", "SC_ErrorInCommand_macroinvalid", "macro:none"},
      {"(M.V.nope)", "SC_ErrorInCommand_macroinvalid", "callback:-1"},
  };
  for (const auto& row : rows) {
    reports.All.clear();
    const TXPC_createReturn program = Compile(std::string("{frame} 4 ") + row.Token);
    EXPECT_EQ(Describe(program.Frame), std::string("4 ") + row.Block);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string("<SC_ErrorInCommand> \"") + row.Token +
                                                       "\" (main.osc) <" + row.Key + ">"});
    RunScript(program.Frame, context);
    // At run time only the constant placeholder changes the result, pushing 0 over the 4; every
    // other placeholder leaves 4 on top.
    EXPECT_EQ(context.Values[0], std::string(row.Block) == "0" ? 0 : 4) << row.Token;
  }
}

TEST_F(ScriptCompilerTest, SuppressedMessagesAreNotShown) {
  environment.SuppressScriptMessages = true;
  Compile("{frame} (L.L.nope) (C.L.nope)");
  EXPECT_TRUE(reports.All.empty());
}

TEST_F(ScriptCompilerTest, LanguageTableTextsReplaceTheKeys) {
  // The lookup answers only for SC_ErrorInCommand, so the detail key has no row and keeps its
  // bracketed form.
  environment.ScriptLanguageLookup = [](std::string_view key, std::string& text) {
    if (key != "SC_ErrorInCommand") return false;
    text = "Fehler im Befehl";
    return true;
  };
  Compile("{frame} (L.L.nope)");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "Fehler im Befehl \"(L.L.nope)\" (main.osc) <SC_ErrorInCommand_varinvalid>"});
}

TEST_F(ScriptCompilerTest, OneEnvironmentsSettingsLeaveAnotherAlone) {
  // quiet mutes its reports and has a text for every key, yet the fixture's environment afterwards
  // still reports plain bracketed keys.
  TScriptEnvironment quiet;
  quiet.SuppressScriptMessages = true;
  quiet.ScriptLanguageLookup = [](std::string_view, std::string& text) {
    text = "unused";
    return true;
  };
  CompileScriptTexts(quiet, {{"main.osc", "{frame} (L.L.nope)"}}, varNames, systemNames, callbackNames,
                     stringVarNames, &constants);
  EXPECT_TRUE(reports.All.empty());
  Compile("{frame} (L.L.nope)");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"<SC_ErrorInCommand> \"(L.L.nope)\" (main.osc) "
                                                     "<SC_ErrorInCommand_varinvalid>"});
}

TEST_F(ScriptCompilerTest, MessagesNameTheFileEachTokenCameFrom) {
  // The quote opened at the end of first.osc closes only in second.osc, so the text between is one
  // string token. The empty file adds nothing, and the apostrophe line in second.osc is a comment,
  // so x3 is never reported.
  CompileFiles({{"first.osc", "{frame} (L.L.x1) \"open"},
                {"empty.osc", ""},
                {"second.osc", "quote\" (L.L.x2)\r\n'(L.L.x3)\r\n"},
                {"third.osc", "(L.L.x4)"}});
  // Reports run from the last token to the first, and each one names the file its token came from.
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "<SC_ErrorInCommand> \"(L.L.x4)\" (third.osc) <SC_ErrorInCommand_varinvalid>",
                "<SC_ErrorInCommand> \"(L.L.x2)\" (second.osc) <SC_ErrorInCommand_varinvalid>",
                "<SC_ErrorInCommand> \"(L.L.x1)\" (first.osc) <SC_ErrorInCommand_varinvalid>",
            }));
}

TEST_F(ScriptCompilerTest, EveryCreatedBlockIsOwnedByAllBlocks) {
  const TXPC_createReturn program =
      Compile("{frame} 1 2 + {if} 3 {endif} {end} {macro:m} \"x\" {end} {init} l1");
  int owned = 0;
  for (const TXPC_calcblock_gen* block = program.AllBlocks.get(); block; block = block->OwnerNext.get())
    ++owned;
  EXPECT_EQ(owned, 7);  // 1 2 + if 3 "x" l1
}

TEST_F(ScriptCompilerTest, EmptyProgramHasNoEntries) {
  // A text holding only a comment and an empty line makes no blocks, so every entry and the
  // ownership list stay null; the same holds for a call with no files.
  const TXPC_createReturn program = Compile("' nothing but a comment\r\n\r\n");
  EXPECT_EQ(program.Init, nullptr);
  EXPECT_EQ(program.Frame, nullptr);
  EXPECT_EQ(program.FrameAi, nullptr);
  EXPECT_TRUE(program.Triggers.empty());
  EXPECT_EQ(program.AllBlocks, nullptr);
  const TXPC_createReturn none = CompileFiles({});
  EXPECT_EQ(none.AllBlocks, nullptr);
}

TEST_F(ScriptCompilerTest, WithoutConstantsEveryConstantAndCurveIsUnknown) {
  // With no constant block, the constant compiles to the value 0 and the curve to a disabled index
  // -1, and each one is reported.
  const TXPC_createReturn program = CompileScriptTexts(
      environment, {{"main.osc", "{frame} (C.L.max) (F.L.ramp)"}}, {}, {}, {}, {}, nullptr);
  EXPECT_EQ(Describe(program.Frame), "0 curve:-1:off");
  EXPECT_EQ(reports.All.size(), 2u);
}

std::string TestFile(const char* name) {
  return std::string(ZARV_TESTDATA_DIR) + "/scripts/" + name;
}

TEST_F(ScriptCompilerTest, CompilesScriptFilesWithVariablesFromListFiles) {
  TArrayOfString names;
  // A missing list file does not stop the reading. The positions of the names index varValues
  // through objectVars.
  ReadVarNameLists(content.Folders, names, {TestFile("missing_vars.txt"), TestFile("door_vars.txt")});
  EXPECT_EQ(names, (TArrayOfString{"door_target", "", "door_pos"}));

  const TXPC_createReturn program =
      CompileScripts(environment, content.Folders, {TestFile("door.osc"), TestFile("door_macros.osc")}, names,
                     {}, {}, {}, nullptr);
  EXPECT_TRUE(reports.All.empty());
  ASSERT_EQ(program.TriggerNames, TArrayOfString{"door_click"});
  // The door_click trigger sets variable 0 (door_target) to 1. After two frames, variable 2
  // (door_pos) reads 0.75.
  RunScript(program.Triggers[0], context);
  EXPECT_EQ(varValues[0], 1);
  RunScript(program.Frame, context);
  RunScript(program.Frame, context);
  EXPECT_EQ(varValues[2], 0.75f);
}

TEST_F(ScriptCompilerTest, MissingScriptFileEndsCompilation) {
  const std::string missing = TestFile("missing.osc");
  try {
    // The missing second file makes the call throw EScriptCompileError, whose text is
    // FileNotLoadedText of that path.
    CompileScripts(environment, content.Folders, {TestFile("door.osc"), missing}, {}, {}, {}, {}, nullptr);
    FAIL() << "no error";
  } catch (const EScriptCompileError& error) {
    EXPECT_EQ(error.what(), FileNotLoadedText(missing));
  }
  EXPECT_TRUE(reports.All.empty());  // nothing was compiled
}

}  // namespace

}  // namespace zarv::engine
