/*
 * Runs TXConvSession::ConvertFile against test views in place of the window, with a
 * ScriptedPrompter catching message boxes. RecordingView records the order of busy-light, clear,
 * repaint and log calls, so a test can compare the whole sequence; OutcomeView also keeps problem
 * and note lines apart from the log. The cases cover a missing file, success with and without
 * details, and an empty file whose export fails. They also cover files read in part that are still
 * written, two meshes whose names differ only in case under SeparateFiles, and file names beyond
 * Windows-1252.
 */
#include <gtest/gtest.h>

#include "platform/fs/content_path.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/xconv/tests/xconv_test_support.h"
#include "tools/xconv/xconv_session.h"

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// Records what the converter shows, with the busy light's state at each log line.
class RecordingView : public TXConvView {
 public:
  // The calls in order; a run of log lines appears as one "line" entry.
  std::vector<std::string> Events;
  std::vector<std::string> Lines;
  bool Busy = false;

  void SetBusyLight(bool visible) override {
    Busy = visible;
    Events.push_back(visible ? "light on" : "light off");
  }
  void RepaintBusyLight() override { Events.push_back("repaint"); }
  void ClearLog() override {
    Lines.clear();
    Events.push_back("clear");
  }
  void AddLogLine(const std::string& line) override {
    Lines.push_back(line);
    // Consecutive lines collapse into one entry, so Events shows where logging happened relative
    // to the light and clear calls, not how many lines came.
    if (Events.back() != "line") Events.push_back("line");
  }
};

// One session, its view and the prompts it made, in a fresh folder.
class XConvSession : public ::testing::Test {
 protected:
  // Writes into the fixture's folder and returns the full path; a failed write marks the test
  // failed but lets it go on.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  XConvTempFolder folder;
  TXConvSession session;
  RecordingView view;
  ScriptedPrompter prompter;
  // Declared after prompter, so it is destroyed before it and never leaves a prompter installed
  // once the prompter is gone.
  ScopedPrompter scope{prompter};
};

TEST_F(XConvSession, AMissingFileGivesOneLogLineAndTheLightGoesOff) {
  // The third argument asks for details; with nothing loaded, the only line is the load-failure
  // line.
  TConvertFileOutcome outcome = session.ConvertFile("missing.x", ConvertOptions{}, true, view);
  EXPECT_FALSE(outcome.Loaded);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(view.Lines, std::vector<std::string>{"Datei missing.x konnte nicht geladen werden!"});
  EXPECT_EQ(view.Events, (std::vector<std::string>{"light on", "clear", "line", "light off"}));
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(XConvSession, ASuccessfulConversionLeavesTheLogEmptyWithoutDetails) {
  std::string path = folder.Copy("sign.x");
  // A line set beforehand shows that ConvertFile clears the log itself.
  view.Lines = {"Memo1"};
  TConvertFileOutcome outcome = session.ConvertFile(path, ConvertOptions{}, false, view);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_TRUE(view.Lines.empty());
  // Without details no line is logged; the light is repainted once between clear and off.
  EXPECT_EQ(view.Events, (std::vector<std::string>{"light on", "clear", "repaint", "light off"}));
  EXPECT_TRUE(FileExists(folder.Path("sign.z3d")));
  // The session keeps the loaded tree after conversion.
  ASSERT_NE(session.Root, nullptr);
  EXPECT_FALSE(session.Root->AllObjects.empty());
}

TEST_F(XConvSession, DetailsShowTheFileNameAndTheTree) {
  const std::string path = WriteFile("frame.x", "xof 0302txt 0032\r\nFrame Door {\r\n}\r\n");
  session.ConvertFile(path, ConvertOptions{}, true, view);
  // The file name line, two blank lines, the tree, then two blank lines to close.
  const std::vector<std::string> expected = {"Object:            frame.x",
                                             "",
                                             "",
                                             " + File Data: ",
                                             "   Version: 3.2",
                                             "   + Frame",
                                             "     Name: Door",
                                             "",
                                             ""};
  EXPECT_EQ(view.Lines, expected);
}

TEST_F(XConvSession, AFailedConversionShowsExportFailed) {
  // A valid header with nothing after it loads but leaves nothing to export.
  const std::string path = WriteFile("empty.x", "xof 0302txt 0032\r\n");
  TConvertFileOutcome outcome = session.ConvertFile(path, ConvertOptions{}, false, view);
  EXPECT_TRUE(outcome.Loaded);
  EXPECT_FALSE(outcome.Converted);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_EQ(prompter.Messages[0].Text, "Export failed!!");
  EXPECT_EQ(prompter.Messages[0].Buttons, PromptButtons::Ok);
  EXPECT_EQ(view.Events.back(), "light off");
}

TEST_F(XConvSession, AddLogTextStartsALineAtEachLineBreak) {
  // AddLogLine reads Events.back(), so the list needs an entry before the first line.
  view.Events.push_back("start");
  AddLogText(view, "a\r\nb\r\n\r\n");
  // Three breaks give four lines; the break at the end starts a last, empty one.
  EXPECT_EQ(view.Lines, (std::vector<std::string>{"a", "b", "", ""}));
}

}  // namespace

}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

// Keeps the outcome lines apart from the log.
class OutcomeView : public TXConvView {
 public:
  // Log gets AddLogLine; Problems and Notes get the problem and note lines.
  std::vector<std::string> Log, Problems, Notes;
  void SetBusyLight(bool) override {}
  void RepaintBusyLight() override {}
  void ClearLog() override { Log.clear(); }
  void AddLogLine(const std::string& line) override { Log.push_back(line); }
  void AddProblemLine(const std::string& line) override { Problems.push_back(line); }
  void AddNoteLine(const std::string& line) override { Notes.push_back(line); }
};

// A frame holding a one-triangle mesh, ten lines long; secondX replaces the x of the second
// vertex, so a case can put a bad number there.
std::string TriangleMesh(const std::string& name, const std::string& secondX = "1.0") {
  return "Frame " + name + " {\nMesh {\n 3;\n 0.0;0.0;0.0;,\n " + secondX +
         ";0.0;0.0;,\n 0.0;0.0;1.0;;\n 1;\n 3;0,1,2;;\n}\n}\n";
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(XConvSessionOutcome, AFileReadOnlyInPartIsConvertedButNamedWithItsLine) {
  XConvTempFolder folder;
  const struct {
    const char* name;
    std::string text;
    const char* line;
  } cases[] = {
      {"bad_number.x", "xof 0302txt 0032\n" + TriangleMesh("a") + TriangleMesh("b", "1.x0"), "line 16"},
      {"ends_early.x", "xof 0302txt 0032\n" + TriangleMesh("a") + "Frame b {\nMesh {\n 3;\n 0.0;0.0;",
       "line 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Path(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.text));
    TXConvSession session;
    OutcomeView view;
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    const TConvertFileOutcome outcome = session.ConvertFile(FromOsPath(path), ConvertOptions{}, false, view);
    EXPECT_TRUE(outcome.Loaded);
    EXPECT_TRUE(outcome.ReadInPart);
    EXPECT_TRUE(outcome.Converted);  // what was read is still written
    // Succeeded needs the whole file read, so a partial read fails even though a file was written.
    EXPECT_FALSE(outcome.Succeeded());
    ASSERT_EQ(view.Problems.size(), 1u);
    // Only the start is compared, since the reason in brackets follows.
    EXPECT_EQ(view.Problems[0].rfind("Warning: \"" + path + "\" was read only up to " + c.line + " (", 0), 0u)
        << view.Problems[0];
    // ChangeFileExt swaps .x for .z3d; for example, bad_number.x becomes bad_number.z3d.
    EXPECT_TRUE(FileExists(ChangeFileExt(path, ".z3d")));
    EXPECT_TRUE(Contains(view.Notes, "Written: " + ChangeFileExt(path, ".z3d")));
  }
}

TEST(XConvSessionOutcome, AFailedExportNamesTheFileAndTheReason) {
  XConvTempFolder folder;
  const std::string path = folder.Path("empty.x");
  ASSERT_TRUE(WriteFileBytes(path, "xof 0302txt 0032\r\n"));
  TXConvSession session;
  OutcomeView view;
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  session.ConvertFile(path, ConvertOptions{}, false, view);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_EQ(prompter.Messages[0].Text, "Export failed!!");
  // The problem line names the path and, after a colon, why the export failed.
  EXPECT_EQ(view.Problems,
            std::vector<std::string>{"Export of \"" + path + "\" failed: The X file holds no objects."});
}

TEST(XConvSessionOutcome, MeshNamesDifferingOnlyInCaseNeverLoseAMeshInSilence) {
  XConvTempFolder folder;
  const std::string path = folder.Path("pair.x");
  // With SeparateFiles on, meshes b and B in pair.x would be written as pair_b.z3d and pair_B.z3d.
  ASSERT_TRUE(WriteFileBytes(path, "xof 0302txt 0032\n" + TriangleMesh("b") + TriangleMesh("B", "2.0")));
  TXConvSession session;
  OutcomeView view;
  ConvertOptions options;
  options.SeparateFiles = true;
  const TConvertFileOutcome outcome = session.ConvertFile(path, options, false, view);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(outcome.Report.WrittenFiles, std::vector<std::string>{folder.Path("pair_b.z3d")});
  // The mesh met first is written; the other is listed as failed.
  EXPECT_EQ(outcome.Report.FailedFiles, std::vector<std::string>{folder.Path("pair_B.z3d")});
  // Even where case matters in file names, the clashing file is not created.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("pair_B.z3d")));
  ASSERT_EQ(view.Problems.size(), 1u);
  EXPECT_NE(view.Problems[0].find("The mesh \"B\" was not written"), std::string::npos) << view.Problems[0];
  EXPECT_NE(view.Problems[0].find("differs only in letter case"), std::string::npos);
}

TEST(XConvSessionOutcome, NamesOutsideWindows1252ConvertTheFileTheyName) {
  XConvTempFolder folder;
  folder.Copy("sign.x",
              "\xC5\x82"
              "a.x");  // "ła.x", which must not be read
  // This file holds a one-triangle mesh named s, so SeparateFiles writes its name with _s before
  // .z3d.
  ASSERT_TRUE(WriteFileBytes(FromOsPath(folder.Path("\xC5\x9B"
                                                    "a.x")),
                             "xof 0302txt 0032\n" + TriangleMesh("s")));
  const std::string lodz = folder.Copy("sign.x",
                                       "\xC5\x82\xC3\xB3"
                                       "d\xC5\xBA.x");  // "łódź.x"
  TXConvSession session;
  OutcomeView view;
  ConvertOptions options;
  options.SeparateFiles = true;
  EXPECT_TRUE(session
                  .ConvertFile(FromOsPath(folder.Path("\xC5\x9B"
                                                      "a.x")),
                               options, false, view)
                  .Succeeded());
  EXPECT_TRUE(
      std::filesystem::exists(folder.Path("\xC5\x9B"
                                          "a_s.z3d")));
  EXPECT_TRUE(session.ConvertFile(FromOsPath(lodz), ConvertOptions{}, false, view).Succeeded());
  EXPECT_TRUE(
      std::filesystem::exists(folder.Path("\xC5\x82\xC3\xB3"
                                          "d\xC5\xBA.z3d")));
  // No output was written under a name with '?' in place of characters.
  EXPECT_FALSE(
      std::filesystem::exists(folder.Path("?\xC3\xB3"
                                          "d?.z3d")));
  // A name that cannot be represented and does not exist opens nothing.
  EXPECT_FALSE(session
                   .ConvertFile(FromOsPath(folder.Path("\xC5\x84"
                                                       "a.x")),
                                options, false, view)
                   .Loaded);
}

}  // namespace
}  // namespace zarv::tools::xconv
