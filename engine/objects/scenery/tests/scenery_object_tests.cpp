// Scenery objects: the golden objects load and save to the expected bytes, a saved object
// saves again to the same bytes, every keyword lands where it belongs, and bad files give
// the line error with the right line number.
#include <cmath>
#include <limits>

#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"
#include "engine/objects/scenery/tests/scenery_object_test_support.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

std::array<float, 3> Xyz(const Vector3f& v) {
  return {v.x, v.y, v.z};
}

struct GoldenCase {
  const char* Object;
  const char* Saved;  // what a save writes
};

class GoldenObjectTest : public SceneryObjectTest, public ::testing::WithParamInterface<GoldenCase> {};

// The round trip runs twice. The golden object is saved as first.sco and must match the expected
// bytes. first.sco is then loaded and saved as second.sco, and those bytes must equal the first
// save, so a save read back changes nothing.
TEST_P(GoldenObjectTest, SavesTheExpectedBytesAndASavedObjectSavesTheSame) {
  const GoldenCase golden = GetParam();
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden(golden.Object)))
      << ::testing::PrintToString(LogMessages());
  EXPECT_TRUE(object.Loaded);
  // SaveAs points FileName at first.sco, so the golden source file itself is never overwritten.
  const std::string saved = SaveAs(object, "first.sco");
  EXPECT_EQ(saved, Read(InGolden(golden.Saved)));

  TComplMapObj again(content_);
  ASSERT_TRUE(again.LoadObject(context_, InGolden("first.sco")));
  EXPECT_EQ(SaveAs(again, "second.sco"), saved);
}

// busstop and tree compare against a separate .saved.sco file, so their save is expected to differ
// from their source. The other three must save to exactly the bytes they were read from.
INSTANTIATE_TEST_SUITE_P(Golden, GoldenObjectTest,
                         ::testing::Values(GoldenCase{"junction.sco", "junction.sco"},
                                           GoldenCase{"embedded.sco", "embedded.sco"},
                                           GoldenCase{"modelfile.sco", "modelfile.sco"},
                                           GoldenCase{"busstop.sco", "busstop.saved.sco"},
                                           GoldenCase{"tree.sco", "tree.saved.sco"}),
                         [](const auto& info) {
                           // The test name is the object name up to its first dot, e.g.
                           // "busstop.sco" gives "busstop"; googletest names may hold only
                           // letters, digits and underscores.
                           std::string name = info.param.Object;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(SceneryObjectTest, BusStopReadsItsScriptsCabinNetworkAndPhysics) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("busstop.sco")));
  EXPECT_EQ(object.ObjectKind, BusStopObject);
  EXPECT_EQ(object.StringVarNames,
            (TArrayOfString{"name", "pass_enter_max", "pass_enter_min", "pass_exit", "dock_dist"}));
  EXPECT_EQ(object.VarNames, (TArrayOfString{"Light", "Counter"}));
  EXPECT_EQ(object.ScriptFiles.Names, TArrayOfString{"script\\stop.osc"});
  // The expected path is the golden folder, which ends in a backslash, followed by a name that
  // starts with one.
  EXPECT_EQ(object.ScriptFiles.Paths, TArrayOfString{InGolden("\\script\\stop.osc")});
  ASSERT_TRUE(object.Constants);
  EXPECT_EQ(object.Constants->ConstNames, TArrayOfString{"Step"});
  // A non-null frame shows that the script named by the object was also compiled during the load.
  EXPECT_NE(object.ScriptResult.Frame, nullptr);
  EXPECT_EQ(object.SoundFile, "sound\\sound.cfg");
  EXPECT_FALSE(object.OnlyEditor);  // inside the disabled region

  ASSERT_TRUE(object.PathNetwork);
  ASSERT_EQ(object.PathNetwork->Points.size(), 2u);
  // The interior light hangs 2 m above point 1.
  const auto* point = dynamic_cast<const TPathPointBus*>(object.PathNetwork->PointAt(1));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->NearLights[0], 0);
  ASSERT_TRUE(object.PassengerCabin);
  // The cabin's entry and exit lists hold point indices of the path network: entry at point 0,
  // exit at point 1.
  EXPECT_EQ(object.PassengerCabin->Entries, std::vector<int32_t>{0});
  EXPECT_EQ(object.PassengerCabin->Exits, std::vector<int32_t>{1});

  EXPECT_EQ(object.Mass, 2000.0f);
  EXPECT_EQ(Xyz(object.MomentOfInertia), Xyz(Vector3f{10, 30, 20}));
  EXPECT_TRUE(object.CentreOfGravityGiven);
  EXPECT_EQ(Xyz(object.CentreOfGravity), Xyz(Vector3f{1, 3, 2}));
  EXPECT_EQ(object.HalfExtents, (std::array<float, 3>{2, 4, 3}));
  EXPECT_EQ(Xyz(object.BoxCentre), Xyz(Vector3f{0, 4, 0}));
  ASSERT_EQ(object.CameraReflexions.size(), 1u);
  const TCameraReflexion& reflexion = object.CameraReflexions[0];
  EXPECT_EQ(Xyz(reflexion.Target), Xyz(Vector3f{0, 1, 0}));
  EXPECT_EQ(reflexion.Distance, 5.0f);
  EXPECT_EQ(reflexion.FieldOfView, 60.0f);
  EXPECT_EQ(reflexion.Yaw, 45.0f);
  EXPECT_EQ(reflexion.Pitch, 10.0f);
  EXPECT_EQ(reflexion.Flag, 1);
  ASSERT_EQ(object.MapLights.size(), 1u);
  EXPECT_EQ(Xyz(object.MapLights[0].Position), Xyz(Vector3f{1, 3, 2}));
  EXPECT_EQ(object.MapLights[0].Value, 10.0f);
  ASSERT_EQ(object.Attachments.size(), 1u);
  // Translation (1, 3, 2), then a quarter turn about the engine's y axis (file z): (2, 3, -1).
  const Matrix4f& attachment = object.Attachments[0];
  // m41 to m43 hold the translation. The quarter turn goes through a sine and cosine that are not
  // exact in float, so these compare within 1e-5 and not with ==.
  EXPECT_NEAR(attachment.m41, 2.0f, 1e-5f);
  EXPECT_NEAR(attachment.m42, 3.0f, 1e-5f);
  EXPECT_NEAR(attachment.m43, -1.0f, 1e-5f);
  EXPECT_TRUE(object.CrashModePole);
  EXPECT_EQ(object.CrashModeValues, (std::array<float, 2>{1, 2}));
  EXPECT_FALSE(object.AbsHeight);  // "[absheight] " has a trailing space
}

TEST_F(SceneryObjectTest, JunctionReadsPathsTrafficLightsMarksAndTemplates) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("junction.sco")));
  ASSERT_EQ(object.CrossingPaths.size(), 2u);
  const TObjectPathInfo& second = object.CrossingPaths[1];
  EXPECT_EQ(Xyz(second.StartPos), Xyz(Vector3f{-5, 0.25f, 0}));
  // A negative radius is kept as read and not made positive.
  EXPECT_EQ(second.Radius, -7.5f);
  EXPECT_EQ(second.PathType, 1);
  EXPECT_EQ(second.PathDirection, 2);
  EXPECT_EQ(second.Blinker, 2);
  ASSERT_EQ(second.BlockedPaths.size(), 1u);
  EXPECT_EQ(second.BlockedPaths[0].Mode, 1);
  EXPECT_TRUE(second.CrossingProblem);
  EXPECT_EQ(object.CrossingPaths[0].TrafficLight, 0);
  // PathEnds is derived from CrossingPaths during the load. The size must match a fresh
  // ComputePathEnds, and the next check keeps this from passing as 0 == 0.
  EXPECT_EQ(object.PathEnds.size(), ComputePathEnds(object.CrossingPaths).size());
  EXPECT_FALSE(object.PathEnds.empty());

  const TAmpelGroup& lights = object.TrafficLights;
  EXPECT_EQ(lights.CompletePeriod, 60.0f);
  ASSERT_EQ(lights.Lights.size(), 2u);
  EXPECT_EQ(lights.Lights[0].Name, "North");
  EXPECT_EQ(lights.Lights[0].ApproachDistance, 25.0f);
  EXPECT_EQ(lights.Lights[0].SimulationValue, 12.0f);
  EXPECT_EQ(lights.Lights[0].SimulationState, 3);
  ASSERT_EQ(lights.Lights[0].Phases.size(), 2u);
  // Exact float compares work here because the value read from the text is the same float as the
  // literal 0.1f.
  EXPECT_EQ(lights.Lights[0].Phases[1].Duration, 0.1f);
  EXPECT_EQ(lights.Lights[0].Phases[1].State, 3);
  ASSERT_EQ(lights.Marks.size(), 2u);
  EXPECT_EQ(lights.Marks[0].JumpTime, -1.0f);
  EXPECT_EQ(lights.Marks[1].JumpTime, 0.0f);
  EXPECT_TRUE(lights.Marks[1].OnlyIfNoApproach);

  ASSERT_EQ(object.SplineHelpers.size(), 1u);
  // The file names the template relative to the main folder; the load joins it to
  // content_.MainFolder with a backslash.
  EXPECT_EQ(object.SplineHelpers[0].Path, content_.MainFolder + "\\Splines\\a.sli");
  EXPECT_EQ(object.SplineHelpers[0].Values, (std::array<float, 6>{1, 2, 3, 90, 0, 0}));
}

TEST_F(SceneryObjectTest, TreeAndEmbeddedModelKeepTheirValues) {
  TComplMapObj tree(content_);
  ASSERT_TRUE(tree.LoadObject(context_, InGolden("tree.sco")));
  EXPECT_EQ(tree.ObjectKind, TreeObject);
  EXPECT_EQ(tree.Tree.Texture, "leaves.bmp");
  EXPECT_EQ(tree.Tree.Values, (std::array<float, 4>{4, 8, 0.5f, 1}));
  // The fourth string variable name is kept as an empty entry and not dropped.
  EXPECT_EQ(tree.StringVarNames, (TArrayOfString{"texture", "height", "ratio", ""}));
  EXPECT_EQ(tree.Complexity, 3);
  EXPECT_EQ(tree.RenderType, 4);
  EXPECT_TRUE(tree.Groups.empty());
  EXPECT_EQ(tree.Model->Meshes.size(), 1u);

  TComplMapObj embedded(content_);
  ASSERT_TRUE(embedded.LoadObject(context_, InGolden("embedded.sco")));
  EXPECT_TRUE(embedded.LightMapMapping);
  EXPECT_FALSE(embedded.MapLighting);
  EXPECT_EQ(embedded.NightMapMode, 2);
  EXPECT_EQ(embedded.RenderType, 1);
  EXPECT_TRUE(embedded.Surface);
  EXPECT_FALSE(embedded.CollisionDefault);
  EXPECT_EQ(embedded.CollisionMeshFile, InGolden("model\\collision\\house_col.x"));
  ASSERT_EQ(embedded.Model->Meshes.size(), 1u);
  // If the mesh has no materials, this loop checks nothing; the size assertion above only covers
  // the meshes.
  for (const TMaterialProp& material : embedded.Model->Meshes[0]->Materials)
    EXPECT_TRUE(material.GlobalLightMap);
}

// Each value here differs from what the file holds. [rendertype] 2 reads as 4, and [complexity] -2
// reads as 0. The stop mark's third line "no" sets OnlyIfNoApproach, and the [path] block's zeros
// leave its ends open.
TEST_F(SceneryObjectTest, SmallKeywordCasesReadAsTheFormatSays) {
  TComplMapObj object(content_);
  ASSERT_TRUE(LoadLines(object, "small.sco",
                        {"[rendertype]",
                         "2",
                         "[complexity]",
                         "-2",
                         "[model]",
                         "house.cfg",
                         "[traffic_light]",
                         "A",
                         "[traffic_light_stop]",
                         "0",
                         "3.25",
                         "no",
                         "[path]",
                         "0",
                         "0",
                         "0",
                         "0",
                         "0",
                         "10",
                         "0",
                         "0",
                         "0",
                         "3",
                         "0",
                         "0"}));
  EXPECT_EQ(object.RenderType, 4);
  EXPECT_EQ(object.Complexity, 0);
  ASSERT_EQ(object.TrafficLights.Marks.size(), 1u);
  EXPECT_TRUE(object.TrafficLights.Marks[0].OnlyIfNoApproach);
  EXPECT_TRUE(object.AbsHeight);  // forced by the open ends of the path
  const std::string saved = SaveAs(object, "small_saved.sco");
  // The forced [absheight] is written with an empty line after it, and render type 4 writes no
  // [rendertype] at all.
  EXPECT_NE(saved.find("\r\n[absheight]\r\n\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("[rendertype]"), std::string::npos);
  // 3.25 is written back as 3.3 and the flag as 1, so the saved mark does not repeat the file's
  // text.
  EXPECT_NE(saved.find("[traffic_light_stop]\r\n0\r\n3.3\r\n1\r\n\r\n"), std::string::npos);
}

// KeywordCount tells how many object keywords a load met, and Model->KeywordCount how many the
// model met. A file with none at all, even an empty one, still loads.
TEST_F(SceneryObjectTest, KeywordsAreCountedSoAFileWithoutAnyCanBeTold) {
  struct KeywordCase {
    const char* Name;
    std::vector<std::string> Lines;
    int32_t ObjectKeywords;
    int32_t ModelKeywords;
  };
  // None of the lines in "no keyword" counts: the stray word, "[Path]" as written, and "[model] "
  // with its trailing space. [mesh] counts for the model and not for the object.
  const KeywordCase cases[] = {
      {"empty", {}, 0, 0},
      {"no keyword", {"random", "[Path]", "[model] "}, 0, 0},
      {"object keywords", {"[absheight]", "[model]", "house.cfg", "[nocollision]"}, 3, 2},
      {"embedded model only", {"[mesh]", "model\\house.z3d"}, 0, 1},
  };
  for (const KeywordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TComplMapObj object(content_);
    // Every case loads successfully, including the empty file.
    EXPECT_TRUE(LoadLines(object, "keywords.sco", c.Lines));
    EXPECT_EQ(object.KeywordCount, c.ObjectKeywords);
    EXPECT_EQ(object.Model->KeywordCount, c.ModelKeywords);
  }
}

// Keyword is a counted file-list keyword, and Count is the text of the count line that follows it.
struct FileListCountCase {
  const char* Name;
  const char* Keyword;
  const char* Count;
};

class SceneryObjectFileListCountTest : public SceneryObjectTest,
                                       public ::testing::WithParamInterface<FileListCountCase> {};

// A count of 0 or below reads no name: the line after it is read as any other line, so a
// keyword there still counts.
TEST_P(SceneryObjectFileListCountTest, ACountOfZeroOrBelowReadsNothingMore) {
  const FileListCountCase& list = GetParam();
  TComplMapObj object(content_);
  ASSERT_TRUE(
      LoadLines(object, "count.sco", {"[model]", "house.cfg", list.Keyword, list.Count, "[complexity]", "2"}))
      << ::testing::PrintToString(LogMessages());
  EXPECT_TRUE(object.Loaded);
  EXPECT_EQ(object.Complexity, 2);
  EXPECT_TRUE(object.VarListFiles.Names.empty());
  EXPECT_TRUE(object.StringVarListFiles.Names.empty());
  EXPECT_TRUE(object.ScriptFiles.Names.empty());
  EXPECT_TRUE(object.ConstFiles.Names.empty());
}

// The list runs from zero down to the most negative 32-bit value, and each reads no name.
const FileListCountCase FileListCountCases[] = {
    {"VarNameListZero", "[varnamelist]", "0"},
    {"VarNameListNegative", "[varnamelist]", "-1"},
    {"StringVarNameListNegative", "[stringvarnamelist]", "-3"},
    {"ScriptNegative", "[script]", "-1"},
    {"ConstFileNegative", "[constfile]", "-1"},
    {"ConstFileMostNegative", "[constfile]", "-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Counts, SceneryObjectFileListCountTest, ::testing::ValuesIn(FileListCountCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SceneryObjectTest, NumbersAreWrittenSoTheyReadBackToTheSameValue) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("modelfile.sco")));
  // The values test digits and range: 0.1f is not exact in binary, 1e-6f is small, 123456789
  // cannot be held exactly as a float, and 1e20f is large.
  TObjectPathInfo path;
  path.StartPos = Vector3f{0.1f, 1e-6f, 123456789.0f};
  path.Heading = -0.3f;
  path.PathWidth = 1e20f;
  object.CrossingPaths.push_back(path);
  const std::string saved = SaveAs(object, "numbers.sco");
  // The position is written x, then z, then y. Each float is written with 15 significant digits of
  // its exact value. 0.1f becomes 0.100000001490116, 123456789.0f is stored as 123456792, and
  // 1e-6f becomes 9.99999997475243E-7.
  EXPECT_NE(saved.find("[path]\r\n0.100000001490116\r\n123456792\r\n9.99999997475243E-7\r\n"),
            std::string::npos)
      << saved;
  TComplMapObj again(content_);
  ASSERT_TRUE(again.LoadObject(context_, InGolden("numbers.sco")));
  ASSERT_EQ(again.CrossingPaths.size(), 1u);
  // Exact equality after reloading shows the written digits are enough to give back the same
  // floats.
  EXPECT_EQ(Xyz(again.CrossingPaths[0].StartPos), Xyz(path.StartPos));
  EXPECT_EQ(again.CrossingPaths[0].Heading, path.Heading);
  EXPECT_EQ(again.CrossingPaths[0].PathWidth, path.PathWidth);
}

TEST_F(SceneryObjectTest, TemplatesAreWrittenRelativeToTheMainFolderInAnyLetterCase) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("modelfile.sco")));
  TSplineHelper inside;
  // The upper-cased main folder must still be recognised as the prefix, so it is cut off and
  // "Splines\b.sli" is written.
  inside.Path = UpperCase1252(content_.MainFolder) + "\\Splines\\b.sli";
  TSplineHelper outside;
  outside.Path = "\\elsewhere\\c.sli";
  object.SplineHelpers = {inside, outside};
  const std::string saved = SaveAs(object, "templates.sco");
  EXPECT_NE(saved.find("[splinehelper]\r\nSplines\\b.sli\r\n"), std::string::npos);
  // A template outside the main folder is written with an empty path line. Its values follow (the
  // first is 0, the default), and a warning naming the path is kept in LastSaveWarnings and also
  // logged.
  EXPECT_NE(saved.find("[splinehelper]\r\n\r\n0\r\n"), std::string::npos);
  ASSERT_EQ(object.LastSaveWarnings.size(), 1u);
  EXPECT_NE(object.LastSaveWarnings[0].find("\\elsewhere\\c.sli"), std::string::npos);
  EXPECT_TRUE(Logged(object.LastSaveWarnings[0]));
}

// FileName is still the golden junction file, so a save that wrote anything would change it.
// Comparing with the bytes read beforehand shows a refused save leaves the file as it was.
TEST_F(SceneryObjectTest, ANumberThatIsNotFiniteIsNeverWritten) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("junction.sco")));
  const std::string before = Read(InGolden("junction.sco"));
  object.CrossingPaths[1].Length = std::numeric_limits<float>::infinity();
  const TStatus refused = object.SaveObject();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Report().Reason.find("is not a finite number"), std::string::npos);
  EXPECT_EQ(refused.Report().Topic, ReportTopic::ObjectSave);
  EXPECT_EQ(refused.Report().File, object.FileName);
  EXPECT_TRUE(Logged(refused.Report().Reason));
  EXPECT_EQ(Read(InGolden("junction.sco")), before);

  object.CrossingPaths[1].Length = 1;
  // NaN in a traffic light mark is refused the same way as infinity in a path, so the check is not
  // limited to one kind of field.
  object.TrafficLights.Marks[1].JumpTime = std::nanf("");
  EXPECT_FALSE(object.SaveObject());
  EXPECT_EQ(Read(InGolden("junction.sco")), before);
}

TEST_F(SceneryObjectTest, AFileThatCannotBeCreatedGivesTheMessage) {
  TComplMapObj object(content_);
  ASSERT_TRUE(object.LoadObject(context_, InGolden("junction.sco")));
  // The folder does not exist, so the file cannot be created and the save reports the object's
  // file name.
  object.FileName = InGolden("no_such_folder\\x.sco");
  const TStatus refused = object.SaveObject();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Report().Reason, "Object " + object.FileName + " could not be saved!");
}

TEST_F(SceneryObjectTest, AMissingFileIsNotLoaded) {
  TComplMapObj object(content_);
  EXPECT_FALSE(object.LoadObject(context_, InGolden("missing.sco")));
  EXPECT_FALSE(object.Loaded);
  // A missing file logs the not-loaded message with the name as it was passed, in double quotes.
  EXPECT_TRUE(Logged("The object \"" + InGolden("missing.sco") + "\" could not be loaded!"));
}

TEST_F(SceneryObjectTest, AModelThatFailsEndsTheLoadBeforeTheSecondPass) {
  TComplMapObj object(content_);
  // "[path]" followed by "x" would be a line error if read. The empty path list and the absence of
  // any "error in line" message show the failed model stopped the load first.
  EXPECT_FALSE(LoadLines(object, "nomodel.sco", {"[model]", "missing.cfg", "[path]", "x"}));
  EXPECT_TRUE(object.CrossingPaths.empty());
  for (const std::string& line : LogMessages())
    EXPECT_EQ(line.find("error in line"), std::string::npos) << line;
}

TEST_F(SceneryObjectTest, ASecondPathNetworkIsIgnoredAndTheFirstStays) {
  TComplMapObj object(content_);
  ASSERT_TRUE(LoadLines(object, "twopaths.sco",
                        {"[model]", "house.cfg", "[paths]", "paths.txt", "[passengercabin]", "cabin.txt",
                         "[paths]", "paths.txt"}));
  ASSERT_TRUE(object.PathNetwork);
  // The network keeps the two points of the first paths.txt, and the cabin's entries still refer
  // to it.
  EXPECT_EQ(object.PathNetwork->Points.size(), 2u);
  EXPECT_EQ(object.PassengerCabin->Entries, std::vector<int32_t>{0});
  EXPECT_TRUE(Logged("In \"" + InGolden("twopaths.sco") +
                     "\" line 8: a second [paths] is ignored; the object keeps its first path network!"));
}

TEST_F(SceneryObjectTest, APathFileThatCannotBeOpenedLeavesTheCabinWithoutANetwork) {
  TComplMapObj object(content_);
  // Opening the path file fails, yet the load succeeds. The cabin keeps its one seat, but its
  // entries, which refer to network points, are left empty.
  ASSERT_TRUE(LoadLines(object, "nopaths.sco",
                        {"[model]", "house.cfg", "[paths]", "missing.txt", "[passengercabin]", "cabin.txt"}));
  EXPECT_FALSE(object.PathNetwork);
  ASSERT_TRUE(object.PassengerCabin);
  EXPECT_TRUE(object.PassengerCabin->Entries.empty());
  EXPECT_EQ(object.PassengerCabin->Seats.size(), 1u);
}

TEST_F(SceneryObjectTest, ScriptErrorsEndTheLoadAndAreLoggedWithTheirText) {
  // "{endif}" with no open condition makes the script fail to compile.
  WriteFile(InGolden("script\\bad.osc"), Lines({"{frame}", "1 {endif}", "{end}"}));
  const std::vector<std::string> lines = {"[model]", "house.cfg", "[script]", "1", "script\\bad.osc"};
  TComplMapObj object(content_);
  EXPECT_FALSE(LoadLines(object, "badscript.sco", lines));
  EXPECT_FALSE(object.Loaded);
  bool reported = false;
  for (const std::string& line : LogMessages()) {
    reported =
        reported || (line.rfind(ObjectNotLoadedText(InGolden("badscript.sco")) + " Script error:", 0) == 0);
  }
  EXPECT_TRUE(reported) << ::testing::PrintToString(LogMessages());
}

// Line is the 1-based line the message must name. It counts the two lines "[model]" and
// "house.cfg" that the test puts in front of every case.
struct LineErrorCase {
  const char* Name;
  std::vector<std::string> Lines;
  int Line;
};

class SceneryObjectLineErrorTest : public SceneryObjectTest,
                                   public ::testing::WithParamInterface<LineErrorCase> {};

TEST_P(SceneryObjectLineErrorTest, GivesTheLineOfThePass) {
  const LineErrorCase& error = GetParam();
  std::vector<std::string> lines = {"[model]", "house.cfg"};
  lines.insert(lines.end(), error.Lines.begin(), error.Lines.end());
  TComplMapObj object(content_);
  EXPECT_FALSE(LoadLines(object, "bad.sco", lines));
  EXPECT_FALSE(object.Loaded);
  EXPECT_TRUE(Logged("In \"" + InGolden("bad.sco") + "\" there was an error in line " +
                     std::to_string(error.Line) + "!"))
      << ::testing::PrintToString(LogMessages());
}

const LineErrorCase LineErrorCases[] = {
    {"PassOneBadNumber", {"[complexity]", "x"}, 4},
    {"CountedBlockEndsEarly", {"[groups]", "3", "a", "b"}, 6},
    {"NegativeGroupCount", {"[groups]", "-1"}, 4},
    {"CutOffName", {"[friendlyname]"}, 3},
    {"DisabledLinesCount", {"-<DISABLED>-", "[mass]", "x", "-<ENABLED>-", "[NightMapMode]", "two"}, 8},
    {"BadPathFile", {"comment", "[paths]", "bad_paths.txt"}, 5},
    {"PassTwoBadNumber", {"[mass]", "heavy"}, 4},
    {"PathCutOff", {"[path]", "1", "2", "3"}, 6},
    {"PhaseBeforeLight", {"[phase]", "1", "10"}, 5},
    {"ApproachBeforeLight", {"[approachdist]", "5"}, 4},
    {"TrafficLightBeforePath", {"[use_traffic_light]", "0"}, 4},
    {"CrossingProblemBeforePath", {"[crossingproblem]"}, 3},
    {"BlockPathBeforePath", {"[blockpath]", "0", "1"}, 5},
    {"AttachmentMissing", {"attach_rot_x", "90"}, 4},
    {"JumpMarkCutOff", {"[traffic_light_jump]", "0", "1", "0"}, 6},
};

INSTANTIATE_TEST_SUITE_P(Lines, SceneryObjectLineErrorTest, ::testing::ValuesIn(LineErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Objects of two contexts in one process: each reads and writes its spline templates
// against its own main folder, and nothing one does reaches the other.
TEST_F(SceneryObjectTest, TwoContextsEachKeepTheirOwnMainFolder) {
  const std::vector<std::string> lines = {"[splinehelper]", "Splines\\a.sli", "1", "2", "3", "4", "5", "6"};
  TContentContext first("C:\\First");
  TContentContext second("D:\\Second");
  TComplMapObj a(first);
  TComplMapObj b(second);
  // The files lie in the test's folder, so they are named in full: each context looks
  // relative names up in its own main folder.
  WriteFile(InGolden("a.sco"), Lines(lines));
  // Both objects load the same file through context_, and the paths differ only by their own
  // context's main folder.
  ASSERT_TRUE(a.LoadObject(context_, IncludeTrailingBackslash(content_.MainFolder) + InGolden("a.sco")));
  ASSERT_TRUE(b.LoadObject(context_, IncludeTrailingBackslash(content_.MainFolder) + InGolden("a.sco")));
  ASSERT_EQ(a.SplineHelpers.size(), 1u);
  ASSERT_EQ(b.SplineHelpers.size(), 1u);
  EXPECT_EQ(a.SplineHelpers[0].Path, "C:\\First\\Splines\\a.sli");
  EXPECT_EQ(b.SplineHelpers[0].Path, "D:\\Second\\Splines\\a.sli");

  // The template of the other folder lies outside this one's and loses its path.
  a.SplineHelpers.push_back(b.SplineHelpers[0]);
  // BuildObjectText returns the bytes and warnings a save would produce, without writing any file.
  const TObjectText text = a.BuildObjectText();
  EXPECT_NE(text.Bytes.find("[splinehelper]\r\nSplines\\a.sli\r\n"), std::string::npos);
  EXPECT_NE(text.Bytes.find("[splinehelper]\r\n\r\n"), std::string::npos);
  // The warning names the template's full path and this context's main folder, and it is the only
  // warning.
  EXPECT_EQ(text.Warnings,
            std::vector<std::string>{"The spline template \"D:\\Second\\Splines\\a.sli\" is not "
                                     "inside the main folder \"C:\\First\"; it is saved without its "
                                     "path."});
  // Neither context's main folder is changed by loading or building the other's text.
  EXPECT_EQ(first.MainFolder, "C:\\First");
  EXPECT_EQ(second.MainFolder, "D:\\Second");
}

// A context reads numbers with its own separator; files are always written with '.', and
// writing leaves the context's separator as it was.
TEST_F(SceneryObjectTest, EachContextReadsNumbersWithItsOwnSeparator) {
  const std::vector<std::string> lines = {"[splinehelper]", "a.sli", "1,5", "2", "3", "4", "5", "6"};
  TContentContext comma(content_.MainFolder);
  comma.DecimalSeparator = ',';
  TComplMapObj withComma(comma);
  TComplMapObj withPoint(content_);
  ASSERT_TRUE(LoadLines(withComma, "comma.sco", lines));
  // With '.' as the separator, "1,5" is not a number, so the whole load fails.
  EXPECT_FALSE(LoadLines(withPoint, "point.sco", lines));
  ASSERT_EQ(withComma.SplineHelpers.size(), 1u);
  EXPECT_EQ(withComma.SplineHelpers[0].Values[0], 1.5f);
  // The value read with a comma is written back as "1.5".
  EXPECT_NE(withComma.BuildObjectText().Bytes.find("\r\n1.5\r\n"), std::string::npos);
  EXPECT_EQ(comma.DecimalSeparator, ',');
}

}  // namespace
}  // namespace zarv::engine
