// Reports raised while a frame is drawn wait for the frame's end; the rest are shown at once.
#include "tools/common/frame_reports.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/report_boxes.h"

namespace zarv::tools {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// A plain Message report of Error severity, with the other fields empty or zero.
TReport Message(const std::string& text) {
  return {ReportTopic::Message, ReportSeverity::Error, "", 0, text};
}

std::vector<std::string> TextsOf(const std::vector<PromptMessage>& messages) {
  std::vector<std::string> texts;
  for (const PromptMessage& message : messages) texts.push_back(message.Text);
  return texts;
}

class FrameReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A quit request outlives a single test, so it is cleared both before and after each one.
    ClearQuitRequest();
    ShowReportsInBoxes(sink_);
  }
  void TearDown() override { ClearQuitRequest(); }

  // The members are declared in use order: the prompter comes before scope_ installs it, and sink_
  // comes before installed_. Destruction runs in reverse, so each is uninstalled before it goes.
  ScriptedPrompter prompter_;
  ScopedPrompter scope_{prompter_};
  TLogSink sink_;
  ScopedLogSink installed_{sink_};
};

TEST_F(FrameReportsTest, ReportsOfAFrameAreShownInOrderOnlyWhenItEnds) {
  ReportToUser(Message("before"));
  ASSERT_EQ(TextsOf(prompter_.Messages), (std::vector<std::string>{"before"}));
  {
    FrameReportHold frame(sink_);
    // Three reports, one of them a Script report, arrive during the hold, and only "before" has
    // been shown so far.
    ReportToUser(Message("Textur-Release-Counter = 2"));
    ReportToUser({ReportTopic::Script, ReportSeverity::Error, "", 0, "<SC_x>"});
    ReportToUser(Message("Texture-Master ist defekt!"));
    EXPECT_EQ(prompter_.Messages.size(), 1u);
    EXPECT_EQ(frame.HeldCount(), 3u);
    // End shows the held reports in the order they arrived, using the same box mapping as an
    // unheld report.
    frame.End();
    ASSERT_EQ(TextsOf(prompter_.Messages),
              (std::vector<std::string>{"before", "Textur-Release-Counter = 2", "<SC_x>",
                                        "Texture-Master ist defekt!"}));
    // The same boxes as without the hold.
    EXPECT_EQ(prompter_.Messages[2].Caption, ScriptErrorCaption);
    EXPECT_EQ(prompter_.Messages[2].Buttons, ScriptErrorButtons);
    frame.End();  // a second end shows nothing again
    EXPECT_EQ(prompter_.Messages.size(), 4u);
  }
  // Once the hold's scope has ended, reports are shown at once again.
  ReportToUser(Message("after"));
  EXPECT_EQ(prompter_.Messages.size(), 5u);
  EXPECT_EQ(prompter_.Messages.back().Text, "after");
}

TEST_F(FrameReportsTest, AFatalLogLineInAFrameEndsTheProgramAfterTheFrame) {
  FrameReportHold frame(sink_);
  // A Fatal log line becomes a fatal report. Held like any other, it shows no box and asks for no
  // quit until End.
  WriteLog("disk gone", LogLevel::Fatal);
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_EQ(prompter_.QuitRequests, 0);
  EXPECT_TRUE(sink_.FatalErrorOccurred);  // the log knows at once
  frame.End();
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::Abort);
  // The quit request comes from ShowReportBox after the Abort box.
  EXPECT_EQ(prompter_.QuitRequests, 1);
  EXPECT_TRUE(QuitRequested());
}

TEST_F(FrameReportsTest, AFrameLeftByAnExceptionStillShowsItsReports) {
  try {
    FrameReportHold frame(sink_);
    ReportToUser(Message("held"));
    // The hold's destructor runs during unwinding and shows "held" before the catch is reached.
    throw std::runtime_error("draw failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_EQ(TextsOf(prompter_.Messages), (std::vector<std::string>{"held"}));
  ReportToUser(Message("at once"));
  EXPECT_EQ(prompter_.Messages.size(), 2u);
}

TEST_F(FrameReportsTest, AFrameDrawnWhileABoxIsOpenHoldsItsOwnReports) {
  // A box's events may draw the next frame while the last frame's reports are shown.
  struct NestedFramePrompter : ScriptedPrompter {
    TLogSink* Sink = nullptr;
    bool Drawn = false;
    size_t HeldInNestedFrame = 0;
    // On the first box only, this draws a nested frame whose own hold captures "next frame", so
    // the outer End does not show it.
    PromptAnswer ShowMessage(const PromptMessage& message) override {
      if (!Drawn) {
        Drawn = true;
        FrameReportHold next(*Sink);
        // This reports straight to the sink rather than through ReportToUser.
        Sink->Report(Message("next frame"));
        HeldInNestedFrame = next.HeldCount();
      }
      // The base records the message only after the nested hold has ended and shown its own box,
      // which is why "next frame" is recorded first.
      return ScriptedPrompter::ShowMessage(message);
    }
  };
  NestedFramePrompter nested;
  nested.Sink = &sink_;
  ScopedPrompter scope(nested);
  FrameReportHold frame(sink_);
  ReportToUser(Message("first frame"));
  // End shows "first frame", and that box in turn draws the nested frame inside ShowMessage.
  frame.End();
  EXPECT_EQ(nested.HeldInNestedFrame, 1u);
  // The next frame's box opens over the first one's, which is recorded when it closes.
  EXPECT_EQ(TextsOf(nested.Messages), (std::vector<std::string>{"next frame", "first frame"}));
  ReportToUser(Message("at once"));
  EXPECT_EQ(nested.Messages.size(), 3u);
}

}  // namespace

}  // namespace zarv::tools
