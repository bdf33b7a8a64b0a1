// The traffic-light programme section of --check and the "signal_plan" member of
// --check --json, on a small junction whose two crossing streams are green together and
// one of whose lights has no amber.
#include "tools/objedit/core/signal_plan_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/foundation/content_context.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"
#include "tools/objedit/core/objedit_batch.h"
#include "tools/objedit/core/tests/golden_folder_test.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

using nlohmann::json;

// Path 0 runs north and path 1 east through the origin; "north" is green 0-30 s with
// amber, "east" green 0-20 s and then red at once.
constexpr const char* CrossingObject =
    "[model]\r\nhouse.cfg\r\n"
    "[traffic_lights_group]\r\n60\r\n"
    "[traffic_light]\r\nnorth\r\n[phase]\r\n6\r\n30\r\n[phase]\r\n9\r\n3\r\n[phase]\r\n0\r\n27\r\n"
    "[traffic_light]\r\neast\r\n[phase]\r\n6\r\n20\r\n[phase]\r\n0\r\n40\r\n"
    "[path]\r\n0\r\n-20\r\n0\r\n0\r\n0\r\n40\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n"
    "[use_traffic_light]\r\n0\r\n"
    "[path]\r\n-20\r\n0\r\n0\r\n90\r\n0\r\n40\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n"
    "[use_traffic_light]\r\n1\r\n";

// Fixture that writes the crossing object into the test's main folder before each test and runs
// the batch tool on it, handing back what it printed on standard output.
class SignalPlanReportTest : public GoldenFolderTest {
 protected:
  void SetUp() override {
    GoldenFolderTest::SetUp();
    // Written with backslashes, while the tests below name the same file with forward slashes on
    // the command line.
    WriteFile("Sceneryobjects\\Golden\\crossing.sco", CrossingObject);
  }

  // Parses the arguments as the command line would; a parse error fails the test without stopping
  // it. The batch then runs against the fixture's main folder. Only standard output is returned
  // with the exit status; the error stream is dropped.
  int Run(const std::vector<std::string>& args, std::string& out) {
    const TEditorOptions options = ParseEditorOptions(args);
    EXPECT_TRUE(options.Error.empty()) << options.Error;
    std::ostringstream outStream;
    std::ostringstream err;
    const int status = RunObjectBatch(options, mainFolder_, outStream, err);
    out = outStream.str();
    return status;
  }
};

// Exit status 0 is expected although an error finding is reported. The search matches the whole
// block, so the heading's counts, the two- and four-space indents, the order of findings and their
// wording all count.
TEST_F(SignalPlanReportTest, CheckPrintsOneLinePerFindingUnderItsOwnHeading) {
  std::string out;
  EXPECT_EQ(Run({"--check", "Sceneryobjects/Golden/crossing.sco"}, out), 0) << out;
  EXPECT_NE(
      out.find("\n  traffic-light programme: 1 conflict point, 1 error, 1 warning\n"
               "    error: conflict: paths 0 (light 0 \"north\") and 1 (light 1 \"east\") are green together "
               "from 0.0 s to 20.0 s, crossing at x 0.0, y 0.0\n"
               "    warning: missing amber: light 1 \"east\" goes from green straight to red at 20.0 s\n"),
      std::string::npos)
      << out;
}

// The JSON carries the same findings as numbers and indices rather than text.
TEST_F(SignalPlanReportTest, JsonHasTheSignalPlanByNumbers) {
  std::string out;
  EXPECT_EQ(Run({"--check", "--json", "Sceneryobjects/Golden/crossing.sco"}, out), 0) << out;
  const json plan = json::parse(out)["signal_plan"];
  ASSERT_EQ(plan["conflict_points"].size(), 1u) << out;
  EXPECT_EQ(plan["conflict_points"][0]["paths"], json::array({0, 1}));
  EXPECT_EQ(plan["conflict_points"][0]["kind"], "crossing");
  // 20 m along path 0, which starts at z -20 and heads north to the crossing at the origin.
  EXPECT_NEAR(plan["conflict_points"][0]["distances"][0].get<double>(), 20.0, 1e-4);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(plan["conflict_points"][0]["point"][i].get<double>(), 0.0, 1e-4);
  ASSERT_EQ(plan["conflicts"].size(), 1u);
  EXPECT_EQ(plan["conflicts"][0]["paths"], json::array({0, 1}));
  EXPECT_EQ(plan["conflicts"][0]["lights"], json::array({0, 1}));
  EXPECT_EQ(plan["conflicts"][0]["conflict_point"], 0);
  // The only window is the overlap of north's green (0-30 s) and east's green (0-20 s).
  EXPECT_EQ(plan["conflicts"][0]["windows"], json::array({json::array({0.0, 20.0})}));
  EXPECT_EQ(plan["missing_amber"],
            json::array({json{{"light", 1}, {"time", 20.0}, {"jump_mark", nullptr}, {"wrap", false}}}));
  // Categories with no findings must still appear, as empty arrays.
  for (const char* empty : {"unprotected", "permitted_with_yielding", "intergreen", "never_green"}) {
    EXPECT_TRUE(plan[empty].is_array() && plan[empty].empty()) << empty;
  }
}

// Conflicts give the 2 errors. The 4 warnings are 1 unprotected plus 3 missing amber. The 4
// permitted-with-yielding entries are counted in neither, and Total adds errors and warnings only.
TEST(SignalPlanCountsTest, ErrorsAndWarningsForAStrictCheck) {
  TSignalPlan plan;
  plan.Conflicts.resize(2);
  plan.Unprotected.resize(1);
  plan.MissingAmber.resize(3);
  plan.PermittedWithYielding.resize(4);  // information only
  const TSignalPlanCounts counts = SignalPlanCounts(plan);
  EXPECT_EQ(counts.Errors, 2u);
  EXPECT_EQ(counts.Warnings, 4u);
  EXPECT_EQ(counts.Total(), 6u);
}

}  // namespace
}  // namespace zarv::tools::objedit
