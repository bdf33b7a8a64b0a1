// The built ZarvObjEdit run without a window and without a display: --check, --check
// --json and --resave on the scenery tests' objects, with their exit status.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/common/test_program_run.h"

namespace zarv::tools::objedit {
namespace {

namespace stdfs = std::filesystem;

// Each test works in its own temporary main folder, named by process id and test name so
// concurrent runs do not share files. It holds a copy of the Golden objects under Sceneryobjects.
class ObjEditBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = stdfs::temp_directory_path() /
            ("zarv_objedit_batch_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removes what an earlier interrupted run with the same name left behind.
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "Sceneryobjects");
    stdfs::copy(stdfs::path(ZARV_SOURCE_DIR) / "engine/objects/scenery/testdata/objects/Golden",
                root_ / "Sceneryobjects/Golden", stdfs::copy_options::recursive);
  }
  void TearDown() override { stdfs::remove_all(root_); }

  QString Object(const std::string& name) const {
    return QString::fromStdString((root_ / "Sceneryobjects/Golden" / name).string());
  }
  // Every run is windowless and uses root_ as the main folder, with the test's arguments after
  // these.
  ProgramRunResult Run(const QStringList& args) const {
    return RunBuiltProgram(
        "ZarvObjEdit",
        QStringList{"--no-window", "--main-folder", QString::fromStdString(root_.string())} + args);
  }
  static std::string ReadAll(const stdfs::path& path) {
    // Binary mode, so the comparisons below are byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  stdfs::path root_;
};

TEST_F(ObjEditBatch, CheckExitsZeroWhenEveryObjectLoadsAndOneOtherwise) {
  const ProgramRunResult good = Run({"--check", Object("junction.sco"), Object("tree.sco")});
  EXPECT_EQ(good.ExitCode, 0) << good.Out << good.Err;
  EXPECT_NE(good.Out.find("junction.sco: loaded\n"), std::string::npos) << good.Out;
  EXPECT_NE(good.Out.find("tree.sco: loaded\n"), std::string::npos);

  // A single object that fails to load makes the whole check exit 1, while the others are still
  // reported.
  const ProgramRunResult bad = Run({"--check", Object("junction.sco"), Object("no_such.sco")});
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Out.find("no_such.sco: FAILED to load\n"), std::string::npos) << bad.Out;
}

TEST_F(ObjEditBatch, CheckJsonPrintsOneObjectPerFile) {
  const ProgramRunResult run = Run({"--check", "--json", Object("junction.sco"), Object("busstop.sco")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  std::istringstream lines(run.Out);
  std::vector<nlohmann::json> reports;
  // Each output line must be one complete JSON object, and a line that is not makes parse throw.
  for (std::string line; std::getline(lines, line);) reports.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0]["loaded"].get<bool>());
  EXPECT_EQ(reports[0]["paths"].size(), 2u);
  EXPECT_EQ(reports[0]["paths"][1]["start"][1].get<float>(), 0.25f);
  EXPECT_EQ(reports[0]["traffic_lights"][0]["phases"][1]["duration"].get<float>(), 0.1f);
  EXPECT_EQ(reports[1]["passenger_cabin"], true);
  EXPECT_EQ(reports[1]["model"]["meshes"], 1);
}

TEST_F(ObjEditBatch, ResavePrintsTheBackupAndWritesTheSavedForm) {
  const std::string original = ReadAll(root_ / "Sceneryobjects/Golden/tree.sco");
  const ProgramRunResult run = Run({"--resave", Object("tree.sco")});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  ASSERT_FALSE(run.Out.empty());
  // Drops the final newline, so the output is taken to be exactly one line.
  const std::string backupLine = run.Out.substr(0, run.Out.size() - 1);
  EXPECT_NE(backupLine.find("tree.sco_backup_"), std::string::npos) << run.Out;
  // The printed path uses backslashes. Only the name after the last one is kept and joined to the
  // Golden folder. Without any backslash, rfind gives npos, and npos + 1 wraps to 0, keeping the
  // whole line.
  const stdfs::path backup = root_ / "Sceneryobjects/Golden" / backupLine.substr(backupLine.rfind('\\') + 1);
  EXPECT_EQ(ReadAll(backup), original);
  // tree.saved.sco holds the expected result of saving tree.sco.
  EXPECT_EQ(ReadAll(root_ / "Sceneryobjects/Golden/tree.sco"),
            ReadAll(root_ / "Sceneryobjects/Golden/tree.saved.sco"));

  const ProgramRunResult missing = Run({"--resave", Object("no_such.sco")});
  EXPECT_EQ(missing.ExitCode, 1);
  // A failed resave must not create the file it could not load.
  EXPECT_FALSE(stdfs::exists(root_ / "Sceneryobjects/Golden/no_such.sco"));
}

// The demo junction drawn with no display at all (EGL surfaceless): grey around it, the
// crossing in the middle, the east street's template drawn where it joins.
TEST_F(ObjEditBatch, RenderDrawsThePictureWithoutADisplay) {
  const stdfs::path picture = root_ / "junction.png";
  const QString demo = QString::fromStdString((stdfs::path(ZARV_SOURCE_DIR) / "demo").string());
  const ProgramRunResult run = RunBuiltProgram(
      "ZarvObjEdit",
      {"--no-window", "--main-folder", demo, "--render", demo + "/Sceneryobjects/Zarv_Demo/junction.sco",
       QString::fromStdString(picture.string()), "--size", "200x150", "--pitch=-90", "--distance", "60"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, picture.string() + "\n");
  const QImage image(QString::fromStdString(picture.string()), "PNG");
  ASSERT_EQ(image.width(), 200);
  ASSERT_EQ(image.height(), 150);
  // Masks off alpha so only the colour is compared.
  const auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  // The four corners lie outside the object and show the grey background.
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{197, 2}, std::pair{2, 147}, std::pair{197, 147}})
    EXPECT_EQ(rgb(x, y), 0x808080u) << x << "," << y;
  EXPECT_NE(rgb(100, 75), 0x808080u);
  // Seen from straight above, 60 m away: 150 pixels span 2 x 60 tan 15 = 32.2 m; north is up.
  const double pixelsPerMetre = 150 / (2 * 60 * std::tan(15.0 * 3.14159265 / 180));
  for (const double east : {12.0, 16.0, 20.0}) {
    // east 12, 16 and 20 give x 155, 174 and 193, since the cast truncates 155.98, 174.6 and
    // 193.3.
    const int x = static_cast<int>(100 + east * pixelsPerMetre);
    EXPECT_NE(rgb(x, 75), 0x808080u) << east;
    // 2.5 m north is 11 pixels up, at y 64.
    EXPECT_NE(rgb(x, 75 - static_cast<int>(2.5 * pixelsPerMetre)), 0x808080u) << east;
  }
  // Beside the east street (10 m north of it) the ground is empty.
  EXPECT_EQ(rgb(static_cast<int>(100 + 20 * pixelsPerMetre), static_cast<int>(75 - 10 * pixelsPerMetre)),
            0x808080u);
}

TEST_F(ObjEditBatch, RenderFailuresExitWithOne) {
  const QString demo = QString::fromStdString((stdfs::path(ZARV_SOURCE_DIR) / "demo").string());
  const ProgramRunResult missing =
      RunBuiltProgram("ZarvObjEdit", {"--no-window", "--main-folder", demo, "--render", Object("no_such.sco"),
                                      QString::fromStdString((root_ / "a.png").string())});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("could not be loaded completely"), std::string::npos) << missing.Err;
  const ProgramRunResult unwritable = RunBuiltProgram(
      "ZarvObjEdit", {"--no-window", "--main-folder", demo, "--render", Object("junction.sco"),
                      QString::fromStdString((root_ / "no_folder/a.png").string())});
  EXPECT_EQ(unwritable.ExitCode, 1);
  EXPECT_NE(unwritable.Err.find("could not be written"), std::string::npos) << unwritable.Err;
  // A zero width is refused, and the error names the --size option.
  const ProgramRunResult badSize = Run({"--render", Object("junction.sco"), "a.png", "--size", "0x10"});
  EXPECT_EQ(badSize.ExitCode, 1);
  EXPECT_NE(badSize.Err.find("--size"), std::string::npos) << badSize.Err;
}

// A program file run as a user would: no display, no importer named by the environment.
ProgramRunResult RunProgramFile(const stdfs::path& program, const QStringList& args) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without display variables only a displayless platform is available. Without ZARV_XIMPORT, the
  // importer has to be found from the program's own location.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZARV_XIMPORT"})
    environment.remove(name);
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program.string()), args);
  // Waits up to 60 s. A timeout fails the test but still collects what was written.
  EXPECT_TRUE(process.waitForFinished(60000));
  ProgramRunResult result;
  // A crash reports -1 instead of the exit code.
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

// An installed tree: the program in bin/, the .x importer's helper in lib/zarv/, the helper
// files in share/zarv/, and a main folder (the tree itself) without them. An object from
// elsewhere draws with the installed helper files, its markers too, and says so once; a
// helper file that is nowhere makes the picture a failed one.
TEST_F(ObjEditBatch, AnInstalledTreeDrawsWithItsOwnHelperFilesAndImporter) {
  const stdfs::path tree = root_ / "tree";
  for (const char* folder : {"bin", "lib/zarv", "share/zarv"}) stdfs::create_directories(tree / folder);
  stdfs::copy_file(stdfs::path(ZARV_BIN_DIR) / "ZarvObjEdit", tree / "bin/ZarvObjEdit");
  stdfs::copy_file(stdfs::path(ZARV_BIN_DIR) / "zarv_ximport", tree / "lib/zarv/zarv_ximport");
  const stdfs::path demo = stdfs::path(ZARV_SOURCE_DIR) / "demo";
  for (const char* folder : {"helper", "texture"})
    stdfs::copy(demo / folder, tree / "share/zarv" / folder, stdfs::copy_options::recursive);
  // The render gives no --main-folder, unlike Run.
  const QStringList render{"--no-window",
                           "--render",
                           Object("junction.sco"),
                           QString::fromStdString((root_ / "junction.png").string()),
                           "--size",
                           "64x48"};

  const ProgramRunResult drawn = RunProgramFile(tree / "bin/ZarvObjEdit", render);
  EXPECT_EQ(drawn.ExitCode, 0) << drawn.Err;
  const std::string note = "note: The main folder lacks helper files; the installed ones in \"" +
                           (tree / "share/zarv").string() + "\" are used: ";
  // The note starts stderr, and a search from position 1 finding no second copy shows it is
  // printed once.
  EXPECT_EQ(drawn.Err.find(note), 0u) << drawn.Err;
  EXPECT_EQ(drawn.Err.find(note, 1), std::string::npos) << drawn.Err;
  EXPECT_NE(drawn.Err.find("helper\\ks.x"), std::string::npos) << drawn.Err;
  EXPECT_EQ(drawn.Err.find("could not be loaded"), std::string::npos) << drawn.Err;

  const ProgramRunResult checked =
      RunProgramFile(tree / "bin/ZarvObjEdit", {"--no-window", "--check", Object("junction.sco")});
  EXPECT_EQ(checked.ExitCode, 0) << checked.Err;
  // --check prints the same note at the start of its standard output.
  EXPECT_EQ(checked.Out.find(note), 0u) << checked.Out;

  // Without this helper file anywhere, the render has to fail with exit 1.
  stdfs::remove(tree / "share/zarv/helper/ks.x");
  const ProgramRunResult noMarker = RunProgramFile(tree / "bin/ZarvObjEdit", render);
  EXPECT_EQ(noMarker.ExitCode, 1) << noMarker.Err;
  // The file named as the system spells it.
  EXPECT_NE(noMarker.Err.find("Marker mesh \"" + (tree / "helper/ks.x").string() + "\" could not be loaded"),
            std::string::npos)
      << noMarker.Err;
}

}  // namespace
}  // namespace zarv::tools::objedit
