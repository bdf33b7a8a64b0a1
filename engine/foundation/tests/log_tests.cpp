#include "engine/foundation/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/command_line.h"
#include "engine/foundation/namespaces.h"
#include "platform/ui/testing/scripted_prompter.h"

namespace zarv::engine {

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogState();
    ClearQuitRequest();
    path_ = std::filesystem::temp_directory_path() / ("zarv_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    ResetLogState();
    ClearQuitRequest();
    std::filesystem::remove(path_);
  }
  std::vector<std::string> Lines() {
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path path_;
  ScriptedPrompter prompter_;
};

}  // namespace

TEST_F(LogTest, PrefixesAreTwentyTwoCharacters) {
  for (int level = -1; level <= 3; ++level)
    EXPECT_EQ(LogLevelPrefix(static_cast<LogLevel>(level)).size(), 22u);
  EXPECT_EQ(LogLevelPrefix(LogLevel::Error), " -   Error:           ");
}

TEST_F(LogTest, NumberedLinesOnlyWhenEnabled) {
  WriteLog("before", LogLevel::Error);
  EXPECT_FALSE(std::filesystem::exists(path_));
  ApplyCommonOptions(ParseCommonOptions({"--log", path_.string()}));
  ASSERT_TRUE(LogEnabled);
  WriteLog("one", LogLevel::Warning);
  WriteLog("two", LogLevel::Error);
  WriteLog("quiet", LogLevel::Information);
  WriteLog("silent", LogLevel::Silent);
  WriteLog("three", LogLevel::Warning);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // "<n> hh:mm:ss - <prefix><message>\r"
  EXPECT_EQ(lines[0].substr(0, 2), "0 ");
  EXPECT_EQ(lines[0].substr(10), " -  -     Warning:       one\r");
  EXPECT_EQ(lines[1].substr(0, 2), "1 ");
  EXPECT_EQ(lines[1].substr(10), " -  -   Error:           two\r");
  EXPECT_EQ(lines[2].substr(0, 2), "2 ");
  EXPECT_EQ(LogLineCounter, 3);
}

TEST_F(LogTest, FatalAlwaysAsksAndRequestsQuit) {
  ScopedPrompter scope(prompter_);
  WriteLog("not fatal", LogLevel::Error);
  EXPECT_TRUE(prompter_.Messages.empty());
  WriteLog("disk gone", LogLevel::Fatal);
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0].Text, "Fatal Error occoured! ZARV will be closed.\r\ndisk gone");
  EXPECT_EQ(prompter_.Messages[0].Icon, PromptIcon::Error);
  EXPECT_EQ(prompter_.Messages[0].Buttons, PromptButtons::Abort);
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_EQ(prompter_.QuitRequests, 1);
  EXPECT_TRUE(QuitRequested());
}

TEST_F(LogTest, D3DErrorsNameTheCode) {
  LogFileName = path_.string();
  LogEnabled = true;
  LogD3DError(0, "fine", LogLevel::Error);
  LogD3DError(static_cast<int32_t>(0x8876086Cu), "CreateTexture", LogLevel::Error);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("CreateTexture - Direct9 Error: D3DERR_INVALIDCALL"), std::string::npos);
}

TEST_F(LogTest, BenchEntriesAreNewestFirstFromTimeZero) {
  static int64_t counter = 0;
  PerformanceCounterOverride = [] { return counter; };
  BenchCounterFrequency = 1000;
  AddBenchEntry("off", 1);
  EXPECT_EQ(BenchList, nullptr);
  BenchmarkEnabled = true;
  BenchmarkLevel = 2;
  counter = 5000;
  AddBenchEntry("first", 1);
  counter = 5250;
  AddBenchEntry("second", 2);
  AddBenchEntry("too detailed", 3);
  ASSERT_NE(BenchList, nullptr);
  EXPECT_EQ(BenchList->Text, "second");
  EXPECT_EQ(BenchList->Time, 250000u);
  ASSERT_NE(BenchList->Next, nullptr);
  EXPECT_EQ(BenchList->Next->Text, "first");
  EXPECT_EQ(BenchList->Next->Time, 0u);
  EXPECT_EQ(BenchList->Next->Next, nullptr);
}

TEST(CommandLine, CommonOptions) {
  auto o = ParseCommonOptions({"--no-window", "a.x", "--log", "z.log", "--z-up"});
  EXPECT_TRUE(o.NoWindow);
  EXPECT_EQ(o.LogFile, "z.log");
  EXPECT_EQ(o.Rest, (std::vector<std::string>{"a.x", "--z-up"}));
  EXPECT_TRUE(o.Error.empty());
  EXPECT_FALSE(ParseCommonOptions({"--log"}).Error.empty());
}

}  // namespace zarv::engine
