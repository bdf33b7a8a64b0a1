/*
 * Exercises the log sink, user reports, TResult and the shared command-line options. Each LogTest
 * gets a per-process file path and installs its own TLogSink through ScopedLogSink. Writes made
 * with the free functions therefore land in that sink rather than in the process sink, and the
 * previous sink comes back when the fixture is destroyed. A sink writes to disk only once it has a
 * file name and LogEnabled, set directly or through ApplyCommonOptions. User reports go only to
 * the sink's Listener.
 */
#include "engine/foundation/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/command_line.h"
#include "engine/foundation/namespaces.h"

namespace zarv::engine {

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("zarv_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::vector<std::string> Lines() {
    // Binary mode keeps the '\r' of each CRLF, so expected lines end in "\r" once getline strips
    // the '\n'.
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path path_;
  TLogSink sink_;
  // Constructed after sink_ and destroyed before it, so the sink outlives its installation.
  ScopedLogSink installed_{sink_};
  std::vector<TReport> reports_;
};

}  // namespace

TEST_F(LogTest, PrefixesAreTwentyTwoCharacters) {
  // Every level from -1 to 3 is covered, so the aligned message column holds for all of them.
  for (int level = -1; level <= 3; ++level)
    EXPECT_EQ(LogLevelPrefix(static_cast<LogLevel>(level)).size(), 22u);
  EXPECT_EQ(LogLevelPrefix(LogLevel::Error), " -   Error:           ");
}

TEST_F(LogTest, NumberedLinesOnlyWhenEnabled) {
  WriteLog("before", LogLevel::Error);
  // Nothing is written and no file is created while the sink is still disabled.
  EXPECT_FALSE(std::filesystem::exists(path_));
  ApplyCommonOptions(ParseCommonOptions({"--log", path_.string()}), sink_);
  ASSERT_TRUE(sink_.LogEnabled);
  WriteLog("one", LogLevel::Warning);
  WriteLog("two", LogLevel::Error);
  WriteLog("quiet", LogLevel::Information);
  WriteLog("silent", LogLevel::Silent);
  WriteLog("three", LogLevel::Warning);
  const auto lines = Lines();
  // Information and Silent messages are left out, so only three of the five appear.
  ASSERT_EQ(lines.size(), 3u);
  // "<n> hh:mm:ss - <prefix><message>\r"
  EXPECT_EQ(lines[0].substr(0, 2), "0 ");
  // substr(10) skips the two-character counter and the eight characters of the time.
  EXPECT_EQ(lines[0].substr(10), " -  -     Warning:       one\r");
  EXPECT_EQ(lines[1].substr(0, 2), "1 ");
  EXPECT_EQ(lines[1].substr(10), " -  -   Error:           two\r");
  EXPECT_EQ(lines[2].substr(0, 2), "2 ");
  // The counter counts written lines only, and the file numbers them from 0.
  EXPECT_EQ(sink_.LogLineCounter, 3);
}

TEST_F(LogTest, FatalIsAlwaysReportedToTheUser) {
  sink_.Listener = [this](const TReport& report) { reports_.push_back(report); };
  WriteLog("not fatal", LogLevel::Error);
  // An Error is logged but not reported; only Fatal reaches the listener.
  EXPECT_TRUE(reports_.empty());
  WriteLog("disk gone", LogLevel::Fatal);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].Topic, ReportTopic::Fatal);
  EXPECT_EQ(reports_[0].Severity, ReportSeverity::Fatal);
  EXPECT_EQ(reports_[0].Reason, "disk gone");
  EXPECT_TRUE(sink_.FatalErrorOccurred);
}

TEST_F(LogTest, ReportsReachOnlyTheListenerAndNeverTheLog) {
  sink_.LogFileName = path_.string();
  sink_.LogEnabled = true;
  sink_.Listener = [this](const TReport& report) { reports_.push_back(report); };
  ReportToUser({ReportTopic::Message, ReportSeverity::Error, "a.z3d", 0, "Nilles Mesh!"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].Reason, "Nilles Mesh!");
  EXPECT_EQ(reports_[0].File, "a.z3d");
  // The file may not even exist, and Lines then returns nothing.
  EXPECT_TRUE(Lines().empty());
}

TEST_F(LogTest, ASinkWithoutListenerTellsNobody) {
  WriteLog("disk gone", LogLevel::Fatal);
  ReportToUser({ReportTopic::Message, ReportSeverity::Error, "", 0, "unheard"});
  // Without a listener, Fatal still sets the flag and the reports are simply dropped.
  EXPECT_TRUE(sink_.FatalErrorOccurred);
}

TEST_F(LogTest, TwoSinksKeepTheirOwnLogsCountersAndFlags) {
  const std::filesystem::path otherPath = path_.string() + ".other";
  std::filesystem::remove(otherPath);
  sink_.LogFileName = path_.string();
  sink_.LogEnabled = true;
  TLogSink other;
  other.LogFileName = otherPath.string();
  other.LogEnabled = true;
  other.BenchmarkEnabled = true;
  other.BenchmarkLevel = 9;
  WriteLog("installed one", LogLevel::Error);
  {
    // Inside this scope every free log call goes to other, including its benchmark list.
    ScopedLogSink scope(other);
    WriteLog("other one", LogLevel::Fatal);
    AddBenchEntry("other entry", 1);
  }
  WriteLog("installed two", LogLevel::Error);
  // sink_ has benchmarking off, so this entry is dropped and its list stays empty.
  AddBenchEntry("unseen", 1);
  EXPECT_EQ(sink_.LogLineCounter, 2);
  EXPECT_EQ(other.LogLineCounter, 1);
  EXPECT_FALSE(sink_.FatalErrorOccurred);
  EXPECT_TRUE(other.FatalErrorOccurred);
  EXPECT_EQ(sink_.BenchList, nullptr);
  ASSERT_NE(other.BenchList, nullptr);
  EXPECT_EQ(other.BenchList->Text, "other entry");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The second line was written after the scope, so the installed sink resumed where it left off.
  EXPECT_NE(lines[1].find("installed two"), std::string::npos);
  std::filesystem::remove(otherPath);
}

TEST(LogSink, TheProcessSinkIsBackWhenTheScopeEnds) {
  // A plain TEST has no fixture sink, so this is whatever sink is current for the process.
  TLogSink& before = CurrentLogSink();
  {
    TLogSink mine;
    ScopedLogSink scope(mine);
    EXPECT_EQ(&CurrentLogSink(), &mine);
  }
  EXPECT_EQ(&CurrentLogSink(), &before);
}

TEST(Result, CarriesAValueOrTheReportOfItsFailure) {
  TResult<int> good = 7;
  ASSERT_TRUE(good.Ok());
  EXPECT_EQ(good.Value(), 7);
  TResult<int> bad = TReport{ReportTopic::Z3dRead, ReportSeverity::Error, "a.z3d", 3, "broken"};
  // TResult converts to bool the same way Ok() answers.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.Report().File, "a.z3d");
  EXPECT_EQ(bad.Report().Line, 3);
  EXPECT_EQ(bad.Report().Reason, "broken");
  EXPECT_TRUE(TStatus().Ok());
  // Even an empty TReport makes a status a failure; only a default TStatus is Ok.
  EXPECT_FALSE(TStatus(TReport{}).Ok());
}

TEST_F(LogTest, D3DErrorsNameTheCode) {
  sink_.LogFileName = path_.string();
  sink_.LogEnabled = true;
  // A zero code writes nothing, which is why only one line is expected.
  LogD3DError(0, "fine", LogLevel::Error);
  LogD3DError(static_cast<int32_t>(0x8876086Cu), "CreateTexture", LogLevel::Error);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("CreateTexture - Direct9 Error: D3DERR_INVALIDCALL"), std::string::npos);
}

TEST_F(LogTest, BenchEntriesAreNewestFirstFromTimeZero) {
  // Static, so the captureless lambda can read the value the test keeps changing.
  static int64_t counter = 0;
  sink_.PerformanceCounterOverride = [] { return counter; };
  sink_.BenchCounterFrequency = 1000;
  AddBenchEntry("off", 1);
  // Benchmarking is still off, so no entry is made.
  EXPECT_EQ(sink_.BenchList, nullptr);
  sink_.BenchmarkEnabled = true;
  sink_.BenchmarkLevel = 2;
  counter = 5000;
  AddBenchEntry("first", 1);
  counter = 5250;
  AddBenchEntry("second", 2);
  // Level 3 exceeds BenchmarkLevel 2 and is dropped.
  AddBenchEntry("too detailed", 3);
  ASSERT_NE(sink_.BenchList, nullptr);
  EXPECT_EQ(sink_.BenchList->Text, "second");
  // Times count from the first entry. 250 ticks at 1000 per second is 0.25 s, stored as 250000,
  // that is in microseconds.
  EXPECT_EQ(sink_.BenchList->Time, 250000u);
  ASSERT_NE(sink_.BenchList->Next, nullptr);
  EXPECT_EQ(sink_.BenchList->Next->Text, "first");
  EXPECT_EQ(sink_.BenchList->Next->Time, 0u);
  EXPECT_EQ(sink_.BenchList->Next->Next, nullptr);
}

TEST(CommandLine, CommonOptions) {
  auto o = ParseCommonOptions({"--no-window", "a.x", "--log", "z.log", "--z-up"});
  EXPECT_TRUE(o.NoWindow);
  EXPECT_EQ(o.LogFile, "z.log");
  // Unknown arguments keep their order in Rest, and "--log" consumes the argument after it as its
  // value.
  EXPECT_EQ(o.Rest, (std::vector<std::string>{"a.x", "--z-up"}));
  EXPECT_TRUE(o.Error.empty());
  // A "--log" with no value gives an error instead of an empty file name.
  EXPECT_FALSE(ParseCommonOptions({"--log"}).Error.empty());
}

}  // namespace zarv::engine
