/*
 * Checks how reports become message boxes. Each report topic gets a fixed icon, caption and button
 * set. A sink wired with ShowReportsInBoxes sends reports to the current prompter, and a fatal log
 * line both shows an Abort box and requests quitting. A RecordedReports attached to the sink takes
 * over its reports while it exists, and boxes resume once it is gone.
 */
#include "tools/common/report_boxes.h"

#include <gtest/gtest.h>

#include "engine/foundation/testing/recorded_reports.h"
#include "platform/ui/testing/scripted_prompter.h"

namespace zarv::tools {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

TEST(ReportBoxes, EachKindOfReportIsTheBoxItsUsersKnow) {
  struct Case {
    ReportTopic Topic;
    std::string Reason;
    PromptMessage Box;
  };
  // Only Fatal changes the reason: a fixed sentence and CRLF go in front of it. Reading and
  // writing z3d files get their own captions, the others are captioned "Error", except the stack
  // dump.
  const Case cases[] = {
      {ReportTopic::Message, "Nilles Mesh!", {PromptIcon::None, "", "Nilles Mesh!", PromptButtons::Ok}},
      {ReportTopic::Z3dRead,
       "Could not read the z3d file! Datei nicht gefunden",
       {PromptIcon::Error, "z3d reading failed", "Could not read the z3d file! Datei nicht gefunden",
        PromptButtons::Cancel}},
      {ReportTopic::Z3dWrite,
       "Couldn't create the z3d files!",
       {PromptIcon::Error, "z3d creation failed", "Couldn't create the z3d files!", PromptButtons::Cancel}},
      {ReportTopic::ObjectSave,
       "Object a.sco could not be saved!",
       {PromptIcon::Error, "Error", "Object a.sco could not be saved!", PromptButtons::Ok}},
      {ReportTopic::Script, "<SC_x>", {PromptIcon::Error, "Error", "<SC_x>", PromptButtons::Cancel}},
      {ReportTopic::ScriptStackDump,
       "Stack Dump",
       {PromptIcon::Information, "Information", "Stack Dump", PromptButtons::OkIgnore}},
      {ReportTopic::StreetCompile, "Strip 1", {PromptIcon::Error, "Error", "Strip 1", PromptButtons::Cancel}},
      {ReportTopic::Fatal,
       "disk gone",
       {PromptIcon::Error, "Error", "Fatal Error occoured! ZARV will be closed.\r\ndisk gone",
        PromptButtons::Abort}},
  };
  for (const Case& c : cases) {
    // Every case uses the same source fields ("x", 3) and severity, so only the topic and the
    // reason differ between the boxes.
    const PromptMessage box = ReportBoxMessage({c.Topic, ReportSeverity::Error, "x", 3, c.Reason});
    EXPECT_EQ(box.Icon, c.Box.Icon) << c.Reason;
    EXPECT_EQ(box.Caption, c.Box.Caption) << c.Reason;
    EXPECT_EQ(box.Text, c.Box.Text) << c.Reason;
    EXPECT_EQ(box.Buttons, c.Box.Buttons) << c.Reason;
  }
}

TEST(ReportBoxes, TheProgramsSinkShowsReportsAndAFatalLogLineEndsTheProgram) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  ClearQuitRequest();
  TLogSink sink;
  ScopedLogSink installed(sink);
  ShowReportsInBoxes(sink);
  ReportToUser({ReportTopic::Message, ReportSeverity::Error, "", 0, "Texture-Master ist defekt!"});
  // An Error log line shows no box and requests no quit; only two messages are seen below, the
  // report and the fatal line.
  WriteLog("not fatal", LogLevel::Error);
  EXPECT_EQ(prompter.QuitRequests, 0);
  // The fatal line shows its Abort box and requests quitting exactly once, through the prompter
  // and the process-wide flag.
  WriteLog("disk gone", LogLevel::Fatal);
  ASSERT_EQ(prompter.Messages.size(), 2u);
  EXPECT_EQ(prompter.Messages[0].Text, "Texture-Master ist defekt!");
  EXPECT_EQ(prompter.Messages[1].Text, "Fatal Error occoured! ZARV will be closed.\r\ndisk gone");
  EXPECT_EQ(prompter.Messages[1].Buttons, PromptButtons::Abort);
  EXPECT_EQ(prompter.QuitRequests, 1);
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
}

TEST(ReportBoxes, ARecorderStandsInForTheBoxesAndGivesThemBack) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  TLogSink sink;
  ShowReportsInBoxes(sink);
  {
    // While the recorder exists it keeps the sink's reports, and the prompter sees none of them.
    RecordedReports reports(sink);
    sink.Report({ReportTopic::Message, ReportSeverity::Error, "", 0, "kept"});
    ASSERT_EQ(reports.All.size(), 1u);
  }
  // Once the recorder is destroyed, the sink shows reports in boxes again.
  sink.Report({ReportTopic::Message, ReportSeverity::Error, "", 0, "shown"});
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_EQ(prompter.Messages[0].Text, "shown");
}

}  // namespace

}  // namespace zarv::tools
