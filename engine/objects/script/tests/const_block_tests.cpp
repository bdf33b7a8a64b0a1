/*
 * Tests the loader that reads named constants and piecewise curves from keyword text files, either
 * from disk through LoadConstBlock or from in-memory texts through LoadConstBlockFromTexts. Each
 * test builds a block and checks its parallel name and value lists, its curve points and the two
 * error channels: LoggedErrors for a file that fails to load, and reports.All for user reports.
 * Files are read in the given order. The first failing file ends loading, and whatever was read
 * before it stays in the block.
 */
#include "engine/objects/script/const_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "engine/foundation/content_context.h"
#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/testing/recorded_reports.h"
#include "engine/objects/script/script_messages.h"
#include "engine/render/testing/logged_errors_test.h"

namespace zarv::engine {

namespace {

std::string ConstFile(const char* name) {
  return std::string(ZARV_TESTDATA_DIR) + "/constants/" + name;
}

// Flattens the curve's points into x0, y0, x1, y1, ... so that a whole curve compares against one
// list.
std::vector<float> PointsOf(const TFuncClass& curve) {
  std::vector<float> xy;
  for (const Vector2f& point : curve.Points) {
    xy.push_back(point.x);
    xy.push_back(point.y);
  }
  return xy;
}

// LoggedErrorsTest collects the errors logged during a test, and reports records the user reports.
// The environment installs no language lookup, so every message shows its keys in angle brackets.
class ConstBlockTest : public rendertest::LoggedErrorsTest {
 protected:
  RecordedReports reports;
  TScriptEnvironment environment;
  TContentContext content;
};

TEST_F(ConstBlockTest, ReadsConstantsAndCurvesOfAllFilesInOrder) {
  const auto block = LoadConstBlock(environment, content, {ConstFile("door.txt"), ConstFile("extra.txt")});
  EXPECT_EQ(block->ConstNames, (TArrayOfString{"Max", "half", "extra"}));
  EXPECT_EQ(block->Values, (std::vector<float>{10, 0.5f, 3}));
  ASSERT_EQ(block->CurveNames, TArrayOfString{"ramp"});
  ASSERT_EQ(block->Curves.size(), 1u);
  EXPECT_EQ(PointsOf(block->Curves[0]), (std::vector<float>{0, 0, 10, 100}));
  EXPECT_FALSE(block->Curves[0].ZeroBelow);
  EXPECT_FALSE(block->Curves[0].ZeroAbove);
  // Between (0,0) and (10,100) the value is interpolated: at 5 it is 5 / 10 * 100 = 50. Outside
  // the range it holds the end value, 0 below and 100 above, because neither ZeroBelow nor
  // ZeroAbove is set.
  EXPECT_EQ(block->Curves[0].Value(5), 50);
  EXPECT_EQ(block->Curves[0].Value(-3), 0);
  EXPECT_EQ(block->Curves[0].Value(12), 100);
  EXPECT_TRUE(LoggedErrors().empty());
  EXPECT_TRUE(reports.All.empty());
}

// Constant files are read with the separator of the content they belong to.
TEST_F(ConstBlockTest, ReadsNumbersWithTheContentsSeparator) {
  TContentContext comma;
  comma.DecimalSeparator = ',';
  const auto block = LoadConstBlock(environment, comma, {ConstFile("comma_numbers.txt")});
  EXPECT_EQ(block->ConstNames, TArrayOfString{"half"});
  EXPECT_EQ(block->Values, std::vector<float>{0.5f});
  ASSERT_EQ(block->Curves.size(), 1u);
  EXPECT_EQ(PointsOf(block->Curves[0]), (std::vector<float>{0, 1.25f}));
  EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(ConstBlockTest, BadValueStopsThisAndEveryLaterFileAndKeepsWhatWasRead) {
  const std::string bad = ConstFile("bad_value.txt");
  // extra.txt comes after the failing file, so it is never read and its constant is missing from
  // the block.
  const auto block = LoadConstBlock(environment, content, {bad, ConstFile("extra.txt")});
  EXPECT_EQ(block->ConstNames, TArrayOfString{"a"});
  EXPECT_EQ(block->CurveNames, TArrayOfString{"c"});
  ASSERT_EQ(block->Curves.size(), 1u);
  // The curve c was made by [newcurve] before the failing [pnt], so it stays in the block, with no
  // points.
  EXPECT_TRUE(block->Curves[0].Points.empty());
  // [const] is keyword 1, [newcurve] 2, the failing [pnt] 3.
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"<SC_ErrorInConstfile> " + bad + ", <SC_Command> 3"});
}

TEST_F(ConstBlockTest, MissingFileStopsTheReading) {
  const std::string missing = ConstFile("missing.txt");
  // The missing file is reported as failing at keyword 1. extra.txt before it is kept, and
  // door.txt after it is not read.
  const auto block =
      LoadConstBlock(environment, content, {ConstFile("extra.txt"), missing, ConstFile("door.txt")});
  EXPECT_EQ(block->ConstNames, TArrayOfString{"extra"});
  EXPECT_TRUE(block->Curves.empty());
  EXPECT_EQ(LoggedErrors(),
            std::vector<std::string>{"<SC_ErrorInConstfile> " + missing + ", <SC_Command> 1"});
}

TEST_F(ConstBlockTest, PointBeforeAnyCurveIsReportedAndItsLinesAreLeftUnread) {
  const auto block = LoadConstBlock(environment, content, {ConstFile("pnt_before_newcurve.txt")});
  // A [pnt] with no curve before it goes to the user as a Script report, not to the log, and
  // loading goes on.
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Reason, "<SC_pnt_before_newcurve>");
  EXPECT_EQ(reports.All[0].Topic, ReportTopic::Script);
  ASSERT_EQ(block->Curves.size(), 1u);
  EXPECT_EQ(PointsOf(block->Curves[0]), (std::vector<float>{0, 5}));
  EXPECT_TRUE(block->Values.empty());
  EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(ConstBlockTest, LinesLeftUnreadAfterAnEarlyPointCanBeKeywords) {
  environment.SuppressScriptMessages = true;
  // The first [pnt] would take the next two lines as its point. Those lines are left unread, so
  // [newcurve] is still seen as a keyword and c gets the point (1, 2). Messages are suppressed, so
  // the early [pnt] leaves no report.
  const auto block =
      LoadConstBlockFromTexts(environment, {{"mem.txt", "[pnt]\r\n[newcurve]\r\nc\r\n[pnt]\r\n1\r\n2\r\n"}});
  EXPECT_TRUE(reports.All.empty());
  ASSERT_EQ(block->CurveNames, TArrayOfString{"c"});
  EXPECT_EQ(PointsOf(block->Curves[0]), (std::vector<float>{1, 2}));
}

TEST_F(ConstBlockTest, FromMemoryTextsFailLikeFiles) {
  // Each row gives a text for mem.txt, the number of constants read from it, and the expected
  // logged error, or nullptr when it loads cleanly.
  const struct {
    const char* Text;
    size_t Constants;
    const char* Error;
  } rows[] = {
      {"[const]\nx\n", 0, "<SC_ErrorInConstfile> mem.txt, <SC_Command> 1"},
      {"[const]\nx\n1\n[const]\ny\n1e40\n", 1, "<SC_ErrorInConstfile> mem.txt, <SC_Command> 2"},
      {"[const] \nx\nnot a number\n[CONST]\n", 0, nullptr},
      {"[const]\n\n-.5\n", 1, nullptr},
  };
  // Row 1 lacks the value of x and fails at keyword 1. In row 2, 1e40 is outside the float range,
  // so it fails at keyword 2 and keeps x. In row 3 neither "[const] " with its trailing space nor
  // "[CONST]" is a keyword, so every line is skipped without error. Row 4 reads a constant with an
  // empty name and the value -0.5.
  for (const auto& row : rows) {
    // The log keeps its entries across rows, so it is cleared before each row.
    ClearLoggedErrors();
    const auto block =
        LoadConstBlockFromTexts(environment, {{"mem.txt", row.Text}, {"next.txt", "[const]\nz\n1\n"}});
    const bool failed = row.Error != nullptr;
    EXPECT_EQ(block->Values.size(), row.Constants + (failed ? 0 : 1)) << row.Text;
    EXPECT_EQ(LoggedErrors(), failed ? std::vector<std::string>{row.Error} : std::vector<std::string>{});
  }
}

}  // namespace

}  // namespace zarv::engine
