/*
 * Tests the street compiler. It loads a street made of strip blocks, collects the textures, lays
 * the strips out across the width, and writes a spline definition with CRLF line ends. The in-text
 * tests call load, CollectTextures and LayoutStreet in that order, then SplineText or WriteSpline.
 * The file tests run CompileStreetFile in a scratch folder, which writes the definition beside the
 * input. Errors appear only as reports captured by RecordedReports, and an input that is not a
 * street, or that would be its own output, is never overwritten.
 */
#include "engine/splines/street_compiler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/foundation/namespaces.h"
#include "engine/foundation/testing/recorded_reports.h"

namespace zarv::engine {

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts a '\r' before every '\n', so fixtures stored with LF line ends compare equal to the
// compiler's CRLF output. Text that already holds "\r\n" would end up with "\r\r\n".
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string StreetFixture(const std::string& name) {
  return std::string(ZARV_TESTDATA_DIR) + "/street/" + name;
}

// Strip blocks in street-file form.
std::string Lane(const std::string& texture, float width, float height, const std::string& mirror = "0",
                 float pathUWidth = 0.5f) {
  // Only the texture, the mirror line, width, height and path u width vary. The other value lines
  // stay fixed, so every lane has the same u range and path position.
  std::ostringstream out;
  out << "[lane]\n"
      << texture << "\n7\n0.5\n0\n"
      << mirror << "\n"
      << width << "\n"
      << height << "\n0.25\n"
      << pathUWidth << "\n";
  return out.str();
}
std::string Sidewalk(float width, float height) {
  std::ostringstream out;
  out << "[sidewalk]\nsidewalk.bmp\n2\n1\n0\n" << width << "\n" << height << "\n0.5\n1\n0\n0\n";
  return out.str();
}
std::string GrassStrip(float width, float height) {
  std::ostringstream out;
  out << "[grassstrip]\ngrass.bmp\n4\n1\n0\n" << width << "\n" << height << "\n0\n";
  return out.str();
}

// Loads, collects and lays out a street given as text; fails the test on a dialog.
TStreet CompileText(const std::string& text) {
  RecordedReports reports;
  TStreet street;
  EXPECT_TRUE(LoadStreetFromText(street, "street.txt", text));
  CollectTextures(street);
  LayoutStreet(street);
  EXPECT_TRUE(reports.All.empty());
  return street;
}

std::string SplineTextOf(const TStreet& street) {
  // On failure the report's reason is printed and an empty string is returned, so the caller's
  // comparisons fail instead of reading a missing value.
  const TResult<std::string> text = SplineText(street);
  EXPECT_TRUE(text.Ok()) << (text.Ok() ? "" : text.Report().Reason);
  return text.Ok() ? text.Value() : std::string();
}

// The search resumes one character after each match, so overlapping occurrences are counted too.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class StreetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each test its own folder. Removing the folder first
    // clears anything left behind by an aborted run.
    root_ = fs::temp_directory_path() / ("zarv_street_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path CopyFixture(const std::string& name) {
    // Without copy options std::filesystem::copy_file throws if the target exists, so each fixture
    // can be copied once per test.
    fs::copy_file(StreetFixture(name), root_ / name);
    return root_ / name;
  }

  fs::path root_;
};

}  // namespace

TEST(StreetCompiler, WritesTheDefinitionOfASmallStreet) {
  RecordedReports reports;
  TStreet street;
  ASSERT_TRUE(LoadStreet(street, StreetFixture("two_lanes.txt")));
  CollectTextures(street);
  LayoutStreet(street);
  // The whole output must match the stored definition byte for byte once its line ends are
  // converted.
  EXPECT_EQ(SplineTextOf(street), WithCrLf(ReadWholeFile(StreetFixture("two_lanes.sli"))));
}

TEST(StreetCompiler, StreetWithoutMiddleStartsAtZeroAndRunsBackward) {
  // With no [middle] block, the layout starts at x 0: the sidewalk covers 0 to 2 and the lane 2 to
  // 5.5.
  const TStreet street = CompileText(Sidewalk(2, 0.15f) + Lane("road.bmp", 3.5f, 0));
  EXPECT_EQ(street.MiddleIndex, -1);
  ASSERT_EQ(street.Lanes.size(), 2u);
  EXPECT_FLOAT_EQ(street.Lanes[0].XLeft, 0);
  EXPECT_FLOAT_EQ(street.Lanes[1].XRight, 5.5f);
  EXPECT_FALSE(street.Lanes[0].Mirrored);
  const std::string text = SplineTextOf(street);
  // With no centre line, the single sidewalk is written as the left one.
  EXPECT_EQ(CountOf(text, "Left sidewalk:"), 1);
  EXPECT_EQ(CountOf(text, "Right sidewalk:"), 0);
  // The lane's path runs against the spline.
  EXPECT_NE(text.find("[path]\r\n0\r\n3.750\r\n0.000\r\n3.500\r\n1\r\n"), std::string::npos);
}

TEST(StreetCompiler, LanesAreLaidOutAroundTheCentreLine) {
  // [middle] falls after two lanes, so MiddleIndex is 2 and the four 3.5 m lanes span -7 to 7.
  const TStreet street = CompileText(Lane("road.bmp", 3.5f, 0) + Lane("road.bmp", 3.5f, 0) + "[middle]\n" +
                                     Lane("road.bmp", 3.5f, 0) + Lane("road.bmp", 3.5f, 0));
  EXPECT_EQ(street.MiddleIndex, 2);
  EXPECT_FLOAT_EQ(street.Lanes.front().XLeft, -7);
  EXPECT_FLOAT_EQ(street.Lanes.back().XRight, 7);
  // ULeft 0, URight 0.5, PathU 0.25 and PathUWidth 0.5 on a lane of 3.5 m.
  EXPECT_FLOAT_EQ(street.Lanes[0].PathX, street.Lanes[0].XLeft + 1.75f);
  const std::string text = SplineTextOf(street);
  // All four lanes get a path, two ending with 1 and two with 0, so the two sides run in opposite
  // directions.
  EXPECT_EQ(CountOf(text, "[path]\r\n0\r\n"), 4);
  EXPECT_EQ(CountOf(text, "\r\n3.500\r\n1\r\n\r\n"), 2);
  EXPECT_EQ(CountOf(text, "\r\n3.500\r\n0\r\n\r\n"), 2);
  // Every strip has height 0, so one run of equal height covers the whole street.
  EXPECT_EQ(street.StreetHeights.size(), 1u);
}

TEST(StreetCompiler, HeightProfilesFollowRunsOfEqualHeight) {
  struct Case {
    float grassHeight;
    size_t heightProfiles;
  };
  // A grass strip at road height joins the lanes into one run. Raised by 0.1 it splits the street
  // into three runs. Either way the last run ends at 3.5 + 2 + 3.5 = 9.
  for (const Case c : {Case{0, 1}, Case{0.1f, 3}}) {
    SCOPED_TRACE(c.grassHeight);
    const TStreet street =
        CompileText(Lane("road.bmp", 3.5f, 0) + GrassStrip(2, c.grassHeight) + Lane("road.bmp", 3.5f, 0));
    EXPECT_EQ(street.StreetHeights.size(), c.heightProfiles);
    EXPECT_FLOAT_EQ(street.StreetHeights.back().XRight, 9);
  }
}

TEST(StreetCompiler, SidewalksGetKerbsTowardsLowerNeighbours) {
  const TStreet street = CompileText(Sidewalk(2, 0.15f) + Lane("road.bmp", 3.5f, 0) + "[middle]\n" +
                                     Lane("road.bmp", 3.5f, 0) + Sidewalk(2, 0.15f));
  const std::string text = SplineTextOf(street);
  // Left sidewalk: a kerb at its right edge from 0.150 down to 0.000.
  EXPECT_NE(text.find("[profilepnt]\r\n-3.500\r\n0.150\r\n1.000\r\n0.500\r\n\r\n"
                      "[profilepnt]\r\n-3.500\r\n0.000\r\n0.995\r\n0.500\r\n"),
            std::string::npos);
  // Right sidewalk (mirrored): a kerb at its left edge from 0.000 up to 0.150.
  EXPECT_NE(text.find("Right sidewalk:\r\n\r\n[profile]\r\n0\r\n\r\n"
                      "[profilepnt]\r\n3.500\r\n0.000\r\n0.995\r\n0.500\r\n\r\n"
                      "[profilepnt]\r\n3.500\r\n0.150\r\n1.000\r\n0.500\r\n"),
            std::string::npos);
  // The value 0.995 appears only in kerb points, one kerb per sidewalk.
  EXPECT_EQ(CountOf(text, "0.995"), 2);
  // Sidewalk paths begin with 1, unlike the lane paths, which begin with 0.
  EXPECT_EQ(CountOf(text, "[path]\r\n1\r\n"), 2);
  EXPECT_EQ(CountOf(text, "\r\n2\r\n\r\n"), 2);
}

TEST(StreetCompiler, GrassStripIsTwoMirroredHalvesWithOuterKerbs) {
  const TStreet street =
      CompileText(Lane("road.bmp", 3.5f, 0) + GrassStrip(2, 0.1f) + Lane("road.bmp", 3.5f, 0));
  ASSERT_EQ(street.Lanes.size(), 4u);
  // The 2 m grass strip becomes two strips of 1 m, and the left half is mirrored.
  EXPECT_FLOAT_EQ(street.Lanes[1].Width, 1);
  EXPECT_FLOAT_EQ(street.Lanes[2].Width, 1);
  EXPECT_TRUE(street.Lanes[1].Mirrored);
  EXPECT_FALSE(street.Lanes[2].Mirrored);
  const std::string text = SplineTextOf(street);
  EXPECT_EQ(CountOf(text, "Grass strip:"), 2);
  // One kerb each, towards the lanes, none between the halves.
  EXPECT_EQ(CountOf(text, "0.995"), 2);
  // The kerbs sit at x 3.5 and 5.5, the strip's outer edges where the lanes meet it.
  EXPECT_NE(text.find("[profilepnt]\r\n3.500\r\n0.000\r\n0.995\r\n"), std::string::npos);
  EXPECT_NE(text.find("[profilepnt]\r\n5.500\r\n0.000\r\n0.995\r\n"), std::string::npos);
}

TEST(StreetCompiler, GrassStripAfterMiddleIsSplitByTheCentreLine) {
  const TStreet street =
      CompileText(Lane("road.bmp", 3.5f, 0) + "[middle]\n" + GrassStrip(3, 0) + Lane("road.bmp", 3.5f, 0));
  EXPECT_EQ(street.MiddleIndex, 2);
  EXPECT_FLOAT_EQ(street.Lanes[1].XLeft, -1.5f);
  EXPECT_FLOAT_EQ(street.Lanes[2].XLeft, 0);
}

TEST(StreetCompiler, LaneWithoutPathWidthIsWrittenLikeAGrassStrip) {
  // A path u width of 0 turns the lane into a pathless strip written under the grass-strip
  // heading.
  const TStreet street = CompileText(Lane("road.bmp", 3.5f, 0, "0", 0));
  const std::string text = SplineTextOf(street);
  EXPECT_EQ(CountOf(text, "Grass strip:"), 1);
  EXPECT_EQ(CountOf(text, "[path]"), 0);
}

TEST(StreetCompiler, TexturesDifferingInCaseAreDistinct) {
  // Names are compared with case kept. Indices follow first appearance: road.bmp is 0, Road.bmp is
  // 1, and the third lane reuses 0.
  const TStreet street =
      CompileText(Lane("road.bmp", 3.5f, 0) + Lane("Road.bmp", 3.5f, 0) + Lane("road.bmp", 3.5f, 0));
  ASSERT_EQ(street.TextureNames.size(), 2u);
  EXPECT_EQ(street.Lanes[2].TextureIndex, 0);
  EXPECT_EQ(street.Lanes[1].TextureIndex, 1);
  EXPECT_EQ(CountOf(SplineTextOf(street), "[texture]"), 2);
}

TEST(StreetCompiler, MirrorLineMustBeExactlyOne) {
  // Only the exact text "1" turns mirroring on; "1.0" and a leading space leave it off.
  for (const auto& [line, mirrored] :
       {std::pair<std::string, bool>{"1", true}, {"1.0", false}, {" 1", false}}) {
    SCOPED_TRACE(line);
    const TStreet street = CompileText(Lane("road.bmp", 3.5f, 0, line));
    EXPECT_EQ(street.Lanes[0].Mirrored, mirrored);
  }
}

TEST_F(StreetFiles, CompileWritesTheDefinitionBesideTheStreetReplacingAnOldOne) {
  RecordedReports reports;
  const fs::path input = CopyFixture("two_lanes.txt");
  // An existing definition is replaced by the compiled text, not appended to.
  std::ofstream(root_ / "two_lanes.sli") << "old";
  TStreet street;
  ASSERT_TRUE(CompileStreetFile(street, input.string()));
  EXPECT_TRUE(reports.All.empty());
  EXPECT_EQ(ReadWholeFile(root_ / "two_lanes.sli"), WithCrLf(ReadWholeFile(StreetFixture("two_lanes.sli"))));
}

TEST_F(StreetFiles, ErrorsShowTheirDialogAndWriteNothing) {
  struct Case {
    std::string fixture;
    std::string expectedText;  // after the file name
  };
  const Case cases[] = {
      {"missing.txt", "\" could not be loaded!"},
      {"bad_number.txt", "\" there was an error!"},
      {"cut_short.txt", "\" there was an error!"},
      {"zero_texture_length.txt", "Strip 1 (\"road.bmp\") has a texture length of 0!"},
      {"empty_u_range.txt", "Strip 1 (\"road.bmp\") has a path but the same u on both edges!"},
      {"tiny_texture_length.txt", "Strip 1 (\"road.bmp\") has a number out of range!"},
  };
  RecordedReports reports;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    reports.All.clear();
    // missing.txt is never copied, so that case finds no input file at all.
    const fs::path input = c.fixture == "missing.txt" ? root_ / c.fixture : CopyFixture(c.fixture);
    TStreet street;
    EXPECT_FALSE(CompileStreetFile(street, input.string()));
    ASSERT_EQ(reports.All.size(), 1u);
    EXPECT_EQ(reports.All[0].Topic, ReportTopic::StreetCompile);
    EXPECT_NE(reports.All[0].Reason.find(c.expectedText), std::string::npos) << reports.All[0].Reason;
    // A failed compile leaves no definition beside the input.
    EXPECT_FALSE(fs::exists(fs::path(input).replace_extension(".sli")));
  }
  // The reports now hold the last case, and strip-level messages start with the strip rather than
  // with a file name.
  EXPECT_EQ(reports.All[0].Reason.find("Strip 1"), 0u);
}

TEST_F(StreetFiles, OpenAndReadErrorsNameTheFile) {
  RecordedReports reports;
  TStreet street;
  const std::string missing = (root_ / "none.txt").string();
  EXPECT_FALSE(LoadStreet(street, missing));
  const std::string bad = CopyFixture("bad_number.txt").string();
  EXPECT_FALSE(LoadStreet(street, bad));
  ASSERT_EQ(reports.All.size(), 2u);
  // Open failures and read failures give different texts, and each names the full path.
  EXPECT_EQ(reports.All[0].Reason, "The file \"" + missing + "\" could not be loaded!");
  EXPECT_EQ(reports.All[1].Reason, "In \"" + bad + "\" there was an error!");
}

// A definition that cannot be written says so, with the reason, not that it could not be loaded.
TEST_F(StreetFiles, OutputThatCannotBeCreatedSaysItCouldNotBeWrittenAndWhy) {
  RecordedReports reports;
  TStreet street = CompileText(Lane("road.bmp", 3.5f, 0));
  const std::string output = (root_ / "no_such_folder" / "street.sli").string();
  // The target folder does not exist, so opening the output fails and the report carries the
  // system's reason.
  EXPECT_FALSE(WriteSpline(output, street));
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Reason,
            "The file \"" + output + "\" could not be written: No such file or directory!");
}

TEST_F(StreetFiles, FilesWithoutAStreetAreErrorsAndNeverOverwriteAnything) {
  RecordedReports reports;
  const std::string handEdited = "hand-edited definition";
  std::ofstream(root_ / "empty.txt") << "";
  std::ofstream(root_ / "empty.sli") << handEdited;
  std::ofstream(root_ / "picked.sli") << handEdited;
  // Empty text, a definition file, and a mesh in .x text form: none of them holds a street.
  std::ofstream(root_ / "mesh.x") << "xof 0303txt 0032\nMesh m {\n 0;;\n 0;;\n}\n";
  const struct {
    std::string input;
    std::string output;
    std::string expectedText;
  } cases[] = {
      {"empty.txt", "empty.sli", NoStreetErrorText((root_ / "empty.txt").string())},
      {"picked.sli", "picked.sli", NoStreetErrorText((root_ / "picked.sli").string())},
      {"mesh.x", "mesh.sli", NoStreetErrorText((root_ / "mesh.x").string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    reports.All.clear();
    TStreet street;
    EXPECT_FALSE(CompileStreetFile(street, (root_ / c.input).string()));
    ASSERT_EQ(reports.All.size(), 1u);
    EXPECT_EQ(reports.All[0].Topic, ReportTopic::StreetCompile);
    EXPECT_EQ(reports.All[0].Reason, c.expectedText);
  }
  // The existing definitions are left as they were, and no definition is created for the mesh.
  EXPECT_EQ(ReadWholeFile(root_ / "empty.sli"), handEdited);
  EXPECT_EQ(ReadWholeFile(root_ / "picked.sli"), handEdited);
  EXPECT_FALSE(fs::exists(root_ / "mesh.sli"));

  // A real street saved with the definition's extension is never compiled over itself.
  const fs::path street = root_ / "street.sli";
  fs::copy_file(StreetFixture("two_lanes.txt"), street);
  const std::string before = ReadWholeFile(street);
  reports.All.clear();
  TStreet compiled;
  // A valid street in a file with the .sli extension would be its own output, so the compile is
  // refused.
  EXPECT_FALSE(CompileStreetFile(compiled, street.string()));
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Reason, OutputIsInputErrorText(street.string()));
  EXPECT_EQ(ReadWholeFile(street), before);

  // Nor through a definition's name that is a link to the street file.
  const fs::path linked = root_ / "linked.txt";
  fs::copy_file(StreetFixture("two_lanes.txt"), linked);
  // linked.sli is a link to linked.txt, so writing the output would overwrite the input through
  // the link. The error names the link's path, and the link itself stays in place.
  fs::create_symlink("linked.txt", root_ / "linked.sli");
  reports.All.clear();
  EXPECT_FALSE(CompileStreetFile(compiled, linked.string()));
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Reason, OutputIsInputErrorText((root_ / "linked.sli").string()));
  EXPECT_EQ(ReadWholeFile(linked), before);
  EXPECT_TRUE(fs::is_symlink(root_ / "linked.sli"));
}

}  // namespace zarv::engine
