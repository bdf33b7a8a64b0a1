#include <gtest/gtest.h>

#include "platform/fs/content_path.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/xconv/tests/xconv_test_support.h"
#include "tools/xconv/xconv_session.h"

namespace zarv::tools::xconv {

namespace {

// Records what the converter shows, with the busy light's state at each log line.
class RecordingView : public TXConvView {
 public:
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
    if (Events.back() != "line") Events.push_back("line");
  }
};

// One session, its view and the prompts it made, in a fresh folder.
class XConvSession : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  XConvTempFolder folder;
  TXConvSession session;
  RecordingView view;
  ScriptedPrompter prompter;
  ScopedPrompter scope{prompter};
};

TEST_F(XConvSession, AMissingFileGivesOneLogLineAndTheLightGoesOff) {
  TConvertFileOutcome outcome = session.ConvertFile("missing.x", ConvertOptions{}, true, view);
  EXPECT_FALSE(outcome.Loaded);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(view.Lines, std::vector<std::string>{"Datei missing.x konnte nicht geladen werden!"});
  EXPECT_EQ(view.Events, (std::vector<std::string>{"light on", "clear", "line", "light off"}));
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(XConvSession, ASuccessfulConversionLeavesTheLogEmptyWithoutDetails) {
  std::string path = folder.Copy("sign.x");
  view.Lines = {"Memo1"};
  TConvertFileOutcome outcome = session.ConvertFile(path, ConvertOptions{}, false, view);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_TRUE(view.Lines.empty());
  EXPECT_EQ(view.Events, (std::vector<std::string>{"light on", "clear", "repaint", "light off"}));
  EXPECT_TRUE(FileExists(folder.Path("sign.z3d")));
  ASSERT_NE(session.Root, nullptr);
  EXPECT_FALSE(session.Root->AllObjects.empty());
}

TEST_F(XConvSession, DetailsShowTheFileNameAndTheTree) {
  const std::string path = WriteFile("frame.x", "xof 0302txt 0032\r\nFrame Door {\r\n}\r\n");
  session.ConvertFile(path, ConvertOptions{}, true, view);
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
  view.Events.push_back("start");
  AddLogText(view, "a\r\nb\r\n\r\n");
  EXPECT_EQ(view.Lines, (std::vector<std::string>{"a", "b", "", ""}));
}

}  // namespace

}  // namespace zarv::tools::xconv
