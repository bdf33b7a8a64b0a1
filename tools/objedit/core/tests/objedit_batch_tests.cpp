// The batch commands on the scenery tests' objects: the readable and the JSON report, the
// exit status, and a resave that keeps a backup and never touches a file it cannot load.
#include "tools/objedit/core/objedit_batch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include <sys/stat.h>

#include "engine/foundation/content_context.h"
#include "engine/objects/scenery/compl_map_obj.h"
#include "engine/objects/scenery/path_near_misses.h"
#include "engine/render/testing/render_test_support.h"
#include "platform/fs/content_path.h"
#include "tools/objedit/core/object_warnings.h"
#include "tools/objedit/core/tests/golden_folder_test.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

using nlohmann::json;

// A fixed clock for the batch run, so the backup name the resave test expects is known in advance.
constexpr TLocalTime SaveTime{2024, 3, 7, 9, 5, 12, 48};

// Status stays -1 unless RunObjectBatch ran; Out and Err collect the two output streams.
struct BatchRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

class ObjectBatchTest : public GoldenFolderTest {
 protected:
  // Relative paths, as a user in the main folder types them.
  static std::string Object(const std::string& name) { return "Sceneryobjects/Golden/" + name; }

  // Options are parsed as from a real command line, and a parse error fails the test. The batch
  // then runs against the fixture's main folder with string streams and the fixed clock.
  BatchRun Run(const std::vector<std::string>& args) {
    const TEditorOptions options = ParseEditorOptions(args);
    EXPECT_TRUE(options.Error.empty()) << options.Error;
    std::ostringstream out;
    std::ostringstream err;
    BatchRun run;
    run.Status = RunObjectBatch(options, mainFolder_, out, err, [] { return SaveTime; });
    run.Out = out.str();
    run.Err = err.str();
    return run;
  }
  // A file that cannot be read fails the test without stopping it, and an empty string is
  // returned.
  static std::string Read(const std::string& contentPath) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(contentPath, bytes)) << contentPath;
    return bytes;
  }
};

TEST_F(ObjectBatchTest, CheckReportsWhatLoadedAndExitsZero) {
  const BatchRun run = Run({"--check", Object("junction.sco"), Object("busstop.sco")});
  // Both objects load, so the exit status is 0.
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  const std::string junction = ToContentPath((root_ / "Sceneryobjects/Golden/junction.sco").string());
  // The object and template paths are shown as the user knows them.
  EXPECT_NE(run.Out.find(ToOsPath(junction) + ": loaded\n"), std::string::npos) << run.Out;
  // The model line gives the mesh count, how many loaded, then the bounding box.
  EXPECT_NE(run.Out.find("  model: house.cfg, 1 meshes (1 loaded), box "), std::string::npos) << run.Out;
  // Each texture under the name it was looked up by: the model's folder where it was found
  // there, the bare name where it was found nowhere.
  EXPECT_NE(run.Out.find("  textures found: Sceneryobjects/Golden/texture/wall.bmp\n"
                         "  textures missing: roof.bmp\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("  paths: 2, open path ends: "), std::string::npos);
  EXPECT_NE(run.Out.find("  traffic lights: 2, marks: 2\n"), std::string::npos);
  // A spline template whose file is absent is listed under the main folder, spelt as the system
  // spells it, and marked missing.
  EXPECT_NE(run.Out.find("    " + ToOsPath(mainFolder_ + "\\Splines\\a.sli") + " (missing)\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("  scripts: script\\stop.osc\n"), std::string::npos);
  EXPECT_NE(run.Out.find("  path network: 2 points, passenger cabin: yes\n"), std::string::npos);
}

TEST_F(ObjectBatchTest, CheckGivesExitOneAndTheErrorWithItsLineWhenAnObjectFails) {
  WriteFile("Sceneryobjects\\Golden\\bad.sco", "[model]\r\nhouse.cfg\r\n[mass]\r\nheavy\r\n");
  const BatchRun run = Run({"--check", Object("junction.sco"), Object("bad.sco")});
  // One failed object makes the whole run exit 1, even though junction.sco loads.
  EXPECT_EQ(run.Status, 1);
  const std::string bad = ToContentPath((root_ / "Sceneryobjects/Golden/bad.sco").string());
  EXPECT_NE(run.Out.find(ToOsPath(bad) + ": FAILED to load\n"), std::string::npos) << run.Out;
  // The log line names the file as the system spells it.
  EXPECT_NE(run.Out.find("\n  error: In \"" + ToOsPath(bad) + "\" there was an error in line 4!\n"),
            std::string::npos)
      << run.Out;
}

TEST_F(ObjectBatchTest, ScriptErrorsAreReportedWithTheirText) {
  WriteFile("Sceneryobjects\\Golden\\script\\bad.osc", "{frame}\r\n{else}\r\n{end}\r\n");
  WriteFile("Sceneryobjects\\Golden\\badscript.sco",
            "[model]\r\nhouse.cfg\r\n[script]\r\n1\r\nscript\\bad.osc\r\n");
  // The object's script does not load, so the object counts as not loaded; the single log entry is
  // an error whose text contains "Script error".
  const BatchRun run = Run({"--check", "--json", Object("badscript.sco")});
  EXPECT_EQ(run.Status, 1);
  const json report = json::parse(run.Out);
  EXPECT_FALSE(report["loaded"].get<bool>());
  ASSERT_EQ(report["log"].size(), 1u);
  EXPECT_EQ(report["log"][0]["level"], "error");
  EXPECT_NE(report["log"][0]["text"].get<std::string>().find("Script error"), std::string::npos);
}

TEST_F(ObjectBatchTest, JsonHasOneLinePerFileWithValuesThatReadBackExactly) {
  // The missing file makes the run exit 1, yet it still gets its own JSON line, in the order the
  // files were given.
  const BatchRun run = Run({"--check", "--json", Object("junction.sco"), Object("missing.sco")});
  EXPECT_EQ(run.Status, 1);
  std::istringstream lines(run.Out);
  std::string first;
  std::string second;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second));
  const json junction = json::parse(first);
  const json missing = json::parse(second);
  // Paths as the system spells them.
  EXPECT_EQ(junction["file"], (root_ / "Sceneryobjects/Golden/junction.sco").string());
  EXPECT_EQ(missing["file"], (root_ / "Sceneryobjects/Golden/missing.sco").string());

  // The junction is loaded again in a context of its own on the fixture's device, so the report's
  // values can be checked against a fresh load.
  TContentContext content(mainFolder_);
  TComplMapObj object(content);
  ASSERT_TRUE(object.LoadObject(context_, "Sceneryobjects\\Golden\\junction.sco"));
  EXPECT_TRUE(junction["loaded"].get<bool>());
  ASSERT_EQ(junction["paths"].size(), object.CrossingPaths.size());
  for (size_t i = 0; i < object.CrossingPaths.size(); ++i) {
    const TObjectPathInfo& path = object.CrossingPaths[i];
    const json& written = junction["paths"][i];
    // Floats are compared with exact equality: the JSON must carry enough digits for each value to
    // parse back to the same float.
    EXPECT_EQ(written["start"][0].get<float>(), path.StartPos.x);
    EXPECT_EQ(written["start"][1].get<float>(), path.StartPos.y);
    EXPECT_EQ(written["start"][2].get<float>(), path.StartPos.z);
    EXPECT_EQ(written["heading"].get<float>(), path.Heading);
    EXPECT_EQ(written["radius"].get<float>(), path.Radius);
    EXPECT_EQ(written["grade_end"].get<float>(), path.GradeEnd);
    EXPECT_EQ(written["width"].get<float>(), path.PathWidth);
    EXPECT_EQ(written["type"].get<int>(), path.PathType);
    EXPECT_EQ(written["direction"].get<int>(), path.PathDirection);
    EXPECT_EQ(written["blinker"].get<int>(), path.Blinker);
    EXPECT_EQ(written["traffic_light"].get<int>(), path.TrafficLight);
  }
  ASSERT_EQ(junction["path_ends"].size(), object.PathEnds.size());
  EXPECT_EQ(junction["path_ends"][0]["heading"].get<float>(), object.PathEnds[0].Heading);
  EXPECT_EQ(junction["path_ends"][0]["position"][1].get<float>(), object.PathEnds[0].Position.y);
  // 0.1 is not exact in binary; reading it back as the same float shows the duration was written
  // without losing digits.
  EXPECT_EQ(junction["traffic_lights"][0]["phases"][1]["duration"].get<float>(), 0.1f);
  EXPECT_EQ(junction["spline_templates"][0]["path"],
            ToOsPath(mainFolder_ + "\\Splines\\a.sli"));  // as the system spells it
  EXPECT_EQ(junction["model"]["meshes"], 1);
  EXPECT_EQ(junction["model"]["box"]["max"][0].get<float>(), object.Model->BoxMax.x);

  // An absent file yields loaded false and a single error log entry.
  EXPECT_FALSE(missing["loaded"].get<bool>());
  ASSERT_EQ(missing["log"].size(), 1u);
  EXPECT_EQ(missing["log"][0]["level"], "error");
  EXPECT_NE(missing["log"][0]["text"].get<std::string>().find("could not be loaded!"), std::string::npos);
}

// Four straight 10 m paths (file order x, y, z, heading, radius, length, grades, type, width,
// direction, blinker): path 1 starts 0.25 m beyond the end of path 0; path 3 starts 0.1 m
// beyond the end of path 2 but turned 70 degrees.
constexpr const char* NearMissObject =
    "[model]\r\nhouse.cfg\r\n"
    "[path]\r\n0\r\n-10\r\n0\r\n0\r\n0\r\n10\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n"
    "[path]\r\n0\r\n0.25\r\n0\r\n0\r\n0\r\n10\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n"
    "[path]\r\n20\r\n-10\r\n0\r\n0\r\n0\r\n10\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n"
    "[path]\r\n20\r\n0.1\r\n0\r\n70\r\n0\r\n10\r\n0\r\n0\r\n0\r\n3.5\r\n0\r\n0\r\n";

TEST_F(ObjectBatchTest, NearMissesAreWarningsThatLeaveTheExitStatusAlone) {
  WriteFile("Sceneryobjects\\Golden\\nearmiss.sco", NearMissObject);
  const BatchRun run = Run({"--check", Object("nearmiss.sco")});
  // Near misses show up as warning lines but leave the exit status at 0.
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find(": loaded\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\n  warning: path 0 end and path 1 start are 0.25 m apart: they do not join\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find(
                "\n  warning: path 2 end and path 3 start meet 70.0 degrees off head-on: they do not join\n"),
            std::string::npos)
      << run.Out;

  const BatchRun jsonRun = Run({"--check", "--json", Object("nearmiss.sco")});
  EXPECT_EQ(jsonRun.Status, 0) << jsonRun.Out << jsonRun.Err;
  const json report = json::parse(jsonRun.Out);
  TContentContext content(mainFolder_);
  TComplMapObj object(content);
  ASSERT_TRUE(object.LoadObject(context_, "Sceneryobjects\\Golden\\nearmiss.sco"));
  // The JSON near misses must match FindPathNearMisses entry by entry: the same order, the pairs
  // given as end then start, and bit-equal distance and angle.
  const std::vector<TPathNearMiss> expected = FindPathNearMisses(object.CrossingPaths);
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(report["near_misses"].size(), expected.size()) << jsonRun.Out;
  EXPECT_EQ(report["near_misses"][0]["paths"], json::array({0, 1}));
  EXPECT_EQ(report["near_misses"][0]["ends"], json::array({"end", "start"}));
  EXPECT_EQ(report["near_misses"][1]["paths"], json::array({2, 3}));
  EXPECT_EQ(report["near_misses"][1]["ends"], json::array({"end", "start"}));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(report["near_misses"][i]["distance"].get<float>(), expected[i].Distance);
    EXPECT_EQ(report["near_misses"][i]["angle"].get<float>(), expected[i].Angle);
  }
  // Path 0 runs from -10 to 0 along its second coordinate and path 1 starts at 0.25, so the gap is
  // 0.25 m.
  EXPECT_NEAR(report["near_misses"][0]["distance"].get<float>(), 0.25f, 1e-5f);
  EXPECT_NEAR(report["near_misses"][1]["angle"].get<float>(), 70.0f, 1e-3f);
}

// A path block in file order: x, y, z, heading, radius, length, grades, type, width,
// direction, blinker.
std::string PathBlock(const std::string& x, const std::string& y, const std::string& type) {
  // Heading, radius, grades, direction and blinker are 0, the length is 10 and the width 3.5. For
  // example, PathBlock("0", "-10", "2") is a 10 m straight of type 2 from -10 to 0.
  return "[path]\r\n" + x + "\r\n" + y + "\r\n0\r\n0\r\n0\r\n10\r\n0\r\n0\r\n" + type +
         "\r\n3.5\r\n0\r\n0\r\n";
}

// The type-2 path and the type-0 path meet with the same 0.25 m gap as the two type-0 paths, but
// only paths 2 and 3 are reported.
TEST_F(ObjectBatchTest, NearMissesPairOnlyEndsOfPathsOfOneType) {
  // A tram track ends a quarter metre before a street starts, and so does another street.
  WriteFile("Sceneryobjects\\Golden\\tram.sco",
            "[model]\r\nhouse.cfg\r\n" + PathBlock("0", "-10", "2") + PathBlock("0", "0.25", "0") +
                PathBlock("20", "-10", "0") + PathBlock("20", "0.25", "0"));
  const BatchRun run = Run({"--check", "--json", Object("tram.sco")});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  const json report = json::parse(run.Out);
  ASSERT_EQ(report["near_misses"].size(), 1u) << run.Out;
  EXPECT_EQ(report["near_misses"][0]["paths"], json::array({2, 3}));
}

TEST_F(ObjectBatchTest, AFileWithoutAnyKeywordLoadsEmptyWithAWarning) {
  std::string noise;
  uint32_t state = 12345;
  // A linear congruential step with a fixed seed; taking the top 8 bits of the 32-bit state gives
  // the same 4096 bytes on every run.
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    noise += static_cast<char>(state >> 24);
  }
  WriteFile("Sceneryobjects\\Golden\\noise.sco", noise);
  WriteFile("Sceneryobjects\\Golden\\empty.sco", "");
  for (const char* name : {"noise.sco", "empty.sco"}) {
    SCOPED_TRACE(name);
    const BatchRun run = Run({"--check", Object(name)});
    // Noise and an empty file both load, with only the keyword warning; --strict turns that
    // warning into exit 1.
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find(": loaded\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(std::string("\n  warning: ") + NoObjectKeywordText + "\n"), std::string::npos)
        << run.Out;
    const BatchRun jsonRun = Run({"--check", "--json", Object(name)});
    EXPECT_EQ(json::parse(jsonRun.Out)["warnings"], json::array({NoObjectKeywordText})) << jsonRun.Out;
    EXPECT_EQ(Run({"--check", "--strict", Object(name)}).Status, 1);
  }
}

TEST_F(ObjectBatchTest, PathsAndMarksNamingAMissingLightAndPhasesPastThePeriodAreWarned) {
  // The junction's second light header misspelt: its phase goes to the first light, which
  // then runs 42.6 s in the 60 s programme; the first path and both marks name light 0 or 1.
  std::string junction = Read("Sceneryobjects\\Golden\\junction.sco");
  const size_t second = junction.find("[traffic_light]\r\nEast");
  ASSERT_NE(second, std::string::npos);
  // "[traffic_light]" is 15 characters long; writing "[traffic_lightx]" over it leaves a header
  // that is not recognised.
  junction.replace(second, 15, "[traffic_lightx]");
  // The appended group block sets the period the warning compares against: 40 s, below the phases'
  // 42.6 s.
  junction += "[traffic_lights_group]\r\n40\r\n";
  WriteFile("Sceneryobjects\\Golden\\broken.sco", junction);

  const BatchRun run = Run({"--check", Object("broken.sco")});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  for (const char* warning :
       {"mark 1 names traffic light 1, which does not exist (the object has 1 traffic light)",
        "the phases of traffic light 0 \"North\" add up to 42.6 s, past the period of 40.0 s: the rest is "
        "cut "
        "off"}) {
    EXPECT_NE(run.Out.find(std::string("\n  warning: ") + warning + "\n"), std::string::npos)
        << warning << "\n"
        << run.Out;
  }
  const BatchRun jsonRun = Run({"--check", "--json", Object("broken.sco")});
  const json warnings = json::parse(jsonRun.Out)["warnings"];
  // Only the mark warning and the phase warning are raised, two in all.
  EXPECT_EQ(warnings.size(), 2u) << jsonRun.Out;
  EXPECT_EQ(Run({"--check", "--strict", Object("broken.sco")}).Status, 1);
}

TEST_F(ObjectBatchTest, StrictFailsOnWarningsAloneAndOnlyWhenAskedTo) {
  WriteFile("Sceneryobjects\\Golden\\nearmiss.sco", NearMissObject);
  WriteFile("Sceneryobjects\\Golden\\clean.sco",
            "[model]\r\nhouse.cfg\r\n" + PathBlock("0", "-10", "0") + PathBlock("0", "0", "0"));
  // roof.bmp is created so that house.cfg finds all its textures and clean.sco has nothing to warn
  // about.
  WriteFile("Sceneryobjects\\Golden\\texture\\roof.bmp", "");
  struct StrictCase {
    const char* Object;
    int Plain;
    int Strict;
  };
  const StrictCase cases[] = {
      {"clean.sco", 0, 0},
      {"nearmiss.sco", 0, 1},
      {"junction.sco", 0, 1},  // its spline template's file is missing
      {"missing.sco", 1, 1},
  };
  for (const StrictCase& c : cases) {
    SCOPED_TRACE(c.Object);
    const BatchRun plain = Run({"--check", Object(c.Object)});
    EXPECT_EQ(plain.Status, c.Plain) << plain.Out << plain.Err;
    EXPECT_EQ(Run({"--check", "--strict", Object(c.Object)}).Status, c.Strict);
    // Asking for JSON does not change the exit status that --strict gives.
    EXPECT_EQ(Run({"--check", "--strict", "--json", Object(c.Object)}).Status, c.Strict);
  }
  // One file that warns makes the whole run fail.
  EXPECT_EQ(Run({"--check", "--strict", Object("clean.sco"), Object("nearmiss.sco")}).Status, 1);
}

// The list is searched linearly for a JSON string equal to the name.
bool Holds(const json& list, const std::string& name) {
  return std::find(list.begin(), list.end(), json(name)) != list.end();
}

TEST_F(ObjectBatchTest, EveryTextureTheLoadLooksUpIsListedWhereItWasLookedUp) {
  // The mesh names wall.bmp (beside the model) and roof.bmp (only in the main folder's
  // texture folder); the material keywords, a texture change, the light cone and the smoke
  // name the rest.
  WriteFile("texture\\roof.bmp", "");
  WriteFile("texture\\light_cone.bmp", "");
  WriteFile("Sceneryobjects\\Golden\\texture\\env.bmp", "");
  WriteFile("Sceneryobjects\\Golden\\changes.txt",
            "[newtexchangemaster]\r\nwall.bmp\r\nnovar\r\n[entries]\r\n1\r\npainted.bmp\r\n");
  const std::vector<std::string> model = {"[mesh]",
                                          "house.z3d",
                                          "[matl]",
                                          "wall.bmp",
                                          "0",
                                          "[matl_nightmap]",
                                          "wall_night.bmp",
                                          "[matl_envmap]",
                                          "env.bmp",
                                          "0.5",
                                          "[texchanges]",
                                          "changes.txt",
                                          "[light_enh_2]",
                                          "0",
                                          "0",
                                          "0",
                                          "1",
                                          "0",
                                          "0",
                                          "0",
                                          "0",
                                          "1",
                                          "0",
                                          "2",
                                          "300",
                                          "0",
                                          "0",
                                          "0.5",
                                          "20",
                                          "40",
                                          "x",
                                          "1",
                                          "0.1",
                                          "1",
                                          "1",
                                          "0",
                                          "flare.bmp",
                                          "[smoke]",
                                          "0",
                                          "0",
                                          "3",
                                          "0",
                                          "0",
                                          "1",
                                          "1",
                                          "2",
                                          "3",
                                          "4",
                                          "5",
                                          "6",
                                          "7",
                                          "8",
                                          "9",
                                          "10",
                                          "11",
                                          "12",
                                          "13"};
  std::string text;
  for (const std::string& line : model) text += line + "\r\n";
  WriteFile("Sceneryobjects\\Golden\\textures.cfg", text);
  WriteFile("Sceneryobjects\\Golden\\textures.sco", "[model]\r\ntextures.cfg\r\n");

  const BatchRun run = Run({"--check", "--json", Object("textures.sco")});
  const json report = json::parse(run.Out);
  ASSERT_TRUE(report["loaded"].get<bool>()) << run.Out;
  const json& found = report["model"]["textures_found"];
  const json& missing = report["model"]["textures_missing"];
  for (const char* name : {"Sceneryobjects/Golden/texture/wall.bmp", "texture/roof.bmp",
                           "Sceneryobjects/Golden/texture/env.bmp", "texture/light_cone.bmp"}) {
    EXPECT_TRUE(Holds(found, name)) << name << "\n" << run.Out;
  }
  for (const char* name : {"Sceneryobjects/Golden/texture/wall_night.bmp",
                           "Sceneryobjects/Golden/painted.bmp", "texture/rauch.tga"}) {
    EXPECT_TRUE(Holds(missing, name)) << name << "\n" << run.Out;
  }
  // Four textures are found and three are missing, seven lookups in all. Each is listed relative
  // to the main folder with forward slashes, under the folder where it was found or where the
  // lookup ended.
  EXPECT_EQ(found.size() + missing.size(), 7u) << run.Out;
  // Found in the main folder, so the engine did not complain either.
  for (const json& line : report["log"])
    EXPECT_EQ(line["text"].get<std::string>().find("roof.bmp"), std::string::npos) << run.Out;
  // Missing textures are warnings, so --strict makes the run exit 1.
  EXPECT_EQ(Run({"--check", "--strict", Object("textures.sco")}).Status, 1);
}

TEST_F(ObjectBatchTest, TheCheckLooksUpTexturesInTheMainFolderFromAnyWorkingFolder) {
  WriteFile("texture\\roof.bmp", "");
  const std::filesystem::path elsewhere = root_ / "Sceneryobjects";
  // A relative object path typed from a subfolder must still resolve textures against mainFolder_.
  std::filesystem::current_path(elsewhere);
  const BatchRun run = Run({"--check", "--json", "Golden/junction.sco"});
  // The working folder is restored before any ASSERT can return early, so a failure does not leave
  // later tests in the wrong folder.
  std::filesystem::current_path(root_);
  const json report = json::parse(run.Out);
  ASSERT_TRUE(report["loaded"].get<bool>()) << run.Out;
  EXPECT_TRUE(Holds(report["model"]["textures_found"], "texture/roof.bmp")) << run.Out;
  EXPECT_TRUE(report["model"]["textures_missing"].empty()) << run.Out;
  // The working folder is the one the command started in again.
  std::filesystem::current_path(elsewhere);
  Run({"--check", "Golden/junction.sco"});
  EXPECT_EQ(std::filesystem::current_path(), elsewhere);
  std::filesystem::current_path(root_);
}

// The check never moves the working folder, not even for the time it runs: started in a
// folder that has gone since (so that no name leads back to it), it still finds the
// textures and templates of its main folder and ends in the folder it started in.
TEST_F(ObjectBatchTest, TheCheckNeverMovesTheWorkingFolder) {
  WriteFile("texture\\roof.bmp", "");
  WriteFile("Splines\\a.sli", "");
  const std::string object = (root_ / "Sceneryobjects/Golden/junction.sco").string();
  const std::filesystem::path gone = root_ / "gone";
  std::filesystem::create_directories(gone);
  // The process stays in a folder whose name no longer exists, so nothing can change back into it
  // by name.
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  // The folder is identified by device and inode, not by name, so a move away and back would still
  // show up.
  struct stat before {};
  ASSERT_EQ(::stat(".", &before), 0);
  const BatchRun run = Run({"--check", "--json", object});
  struct stat after {};
  ASSERT_EQ(::stat(".", &after), 0);
  // The working folder goes back to root_ before the checks that may stop the test.
  std::filesystem::current_path(root_);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_dev, before.st_dev);
  const json report = json::parse(run.Out);
  ASSERT_TRUE(report["loaded"].get<bool>()) << run.Out;
  EXPECT_TRUE(Holds(report["model"]["textures_found"], "texture/roof.bmp")) << run.Out;
  EXPECT_TRUE(report["model"]["textures_missing"].empty()) << run.Out;
  ASSERT_FALSE(report["spline_templates"].empty()) << run.Out;
  for (const json& helper : report["spline_templates"]) EXPECT_TRUE(helper["found"].get<bool>()) << run.Out;
}

// Names the content looks up in its main folder are never taken from wherever the command
// was started, not even when the main folder is missing: the warning says they are not found.
TEST_F(ObjectBatchTest, AMissingMainFolderIsNamedAndItsNamesAreNotFoundElsewhere) {
  WriteFile("texture\\roof.bmp", "");
  std::filesystem::current_path(root_);
  // The main folder does not exist, while texture\roof.bmp does exist under the working folder.
  mainFolder_ = ToContentPath((root_ / "missing").string());
  const BatchRun run = Run({"--check", "--json", (root_ / "Sceneryobjects/Golden/junction.sco").string()});
  EXPECT_NE(run.Err.find("missing does not exist; the names the objects look up in it are not found"),
            std::string::npos)
      << run.Err;
  const json report = json::parse(run.Out);
  ASSERT_TRUE(report["loaded"].get<bool>()) << run.Out;
  // roof.bmp is reported missing under its bare name, so the copy under the working folder is not
  // used in place of the main folder.
  EXPECT_TRUE(Holds(report["model"]["textures_missing"], "roof.bmp")) << run.Out;
}

// A check of several objects works in a context of its own: an object the caller holds
// still writes its templates relative to its own main folder afterwards.
TEST_F(ObjectBatchTest, ACheckLeavesTheCallersContextAsItWas) {
  // The caller's context has its own main folder, and the object's spline helper has an absolute
  // path inside it.
  TContentContext mine("C:\\Mine");
  TComplMapObj object(mine);
  TSplineHelper helper;
  helper.Path = "C:\\Mine\\Splines\\a.sli";
  object.SplineHelpers = {helper};
  Run({"--check", Object("junction.sco"), Object("busstop.sco")});
  // The batch run must leave this context's main folder, model-text flag and decimal separator at
  // the values checked here.
  EXPECT_EQ(mine.MainFolder, "C:\\Mine");
  EXPECT_FALSE(mine.KeepModelText);
  EXPECT_EQ(mine.DecimalSeparator, '.');
  const TObjectText text = object.BuildObjectText();
  EXPECT_TRUE(text.Warnings.empty()) << text.Warnings.front();
  // The helper is still written relative to C:\Mine, which shows the check did not touch the main
  // folder the object uses.
  EXPECT_NE(text.Bytes.find("[splinehelper]\r\nSplines\\a.sli\r\n"), std::string::npos);
}

TEST_F(ObjectBatchTest, AnObjectWithoutNearMissesListsNone) {
  const BatchRun run = Run({"--check", "--json", Object("busstop.sco")});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  const json report = json::parse(run.Out);
  // An object with no near misses gets an empty array, not a missing or null entry.
  ASSERT_TRUE(report["near_misses"].is_array());
  EXPECT_TRUE(report["near_misses"].empty());
}

TEST_F(ObjectBatchTest, ResaveKeepsABackupAndWritesWhatTheEditorSaves) {
  const std::string original = Read("Sceneryobjects\\Golden\\busstop.sco");
  const BatchRun run = Run({"--resave", Object("busstop.sco")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::string file = ToContentPath((root_ / "Sceneryobjects/Golden/busstop.sco").string());
  // The backup name is the file name, then "_backup_", the fixed clock's fields without zero
  // padding, and ".bu".
  const std::string backup = file + "_backup_2024-3-7_9-5-12-48.bu";
  // The backup's name as the system spells it, so a shell takes it.
  EXPECT_EQ(run.Out,
            (root_ / "Sceneryobjects/Golden/busstop.sco").string() + "_backup_2024-3-7_9-5-12-48.bu\n");
  EXPECT_EQ(Read(backup), original);
  // The resaved bytes must equal the stored busstop.saved.sco.
  EXPECT_EQ(Read(file), Read("Sceneryobjects\\Golden\\busstop.saved.sco"));
}

TEST_F(ObjectBatchTest, ResaveOfAnObjectThatDoesNotLoadLeavesItAlone) {
  WriteFile("Sceneryobjects\\Golden\\bad.sco", "[model]\r\nhouse.cfg\r\n[path]\r\n1\r\n");
  const BatchRun run = Run({"--resave", Object("bad.sco")});
  // A failed load exits 1, prints nothing on standard output, puts the load error on standard
  // error, and leaves the file unchanged with no backup.
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_NE(run.Err.find("there was an error in line 4!"), std::string::npos) << run.Err;
  EXPECT_EQ(Read("Sceneryobjects\\Golden\\bad.sco"), "[model]\r\nhouse.cfg\r\n[path]\r\n1\r\n");
  EXPECT_EQ(FindFiles("Sceneryobjects\\Golden", "bad.sco_backup*").size(), 0u);
}

TEST_F(ObjectBatchTest, MalformedBatchCommandLinesAreRefused) {
  // Refused: --check without a file, --json without --check, --resave without a file or with two,
  // and both modes together.
  const std::vector<std::vector<std::string>> cases = {
      {"--check"},
      {"--json", "a.sco"},
      {"--resave"},
      {"--resave", "a.sco", "b.sco"},
      {"--check", "--resave", "a.sco"},
  };
  for (const auto& args : cases) {
    EXPECT_FALSE(ParseEditorOptions(args).Error.empty()) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(ParseEditorOptions({"--resave", "--strict", "a.sco"}).Error, "--strict belongs to --check");
  // The flags may come in any order, and the object files keep the order they were given in.
  const TEditorOptions options = ParseEditorOptions({"--check", "--json", "--strict", "a.sco", "b.sco"});
  EXPECT_TRUE(options.Check && options.Json && options.Strict);
  EXPECT_EQ(options.ObjectFiles, (std::vector<std::string>{"a.sco", "b.sco"}));
}

}  // namespace
}  // namespace zarv::tools::objedit
