/*
 * Checks the editor's environment rules without a device. It covers how a path type and direction
 * pick one of the helper path textures, where the main folder and the installed `share\zarv` copy
 * lie relative to the program folder, and how each helper file falls back from the main folder to
 * the installed copy. It also covers the blink state and command-line parsing for window and
 * `--render` use. Only the helper-file test touches the disk: it uses a temporary folder named
 * after the process id and removes it both before and after.
 */
#include "tools/objedit/core/editor_environment.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "platform/fs/content_path.h"

namespace zarv::tools::objedit {
using namespace zarv::platform;

namespace {

TEST(EditorEnvironment, PathTexturesByTypeAndDirection) {
  struct Case {
    int Type, Direction;
    std::optional<int> Index;
  };
  // Each type owns two texture slots starting at 2*Type. Directions 0 and 1 go to the first slot
  // and direction 2 to the second, so type 2 with direction 2 gives 5. A type outside 0..3 or a
  // direction outside 0..2, negative ones included, gives no index.
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 1},  {1, 0, 2},   {1, 2, 3},  {2, 1, 4},  {2, 2, 5},
                        {3, 0, 6}, {3, 2, 7}, {4, 0, {}}, {-1, 0, {}}, {0, 3, {}}, {3, -1, {}}};
  for (const Case& c : cases) {
    // Streaming the type and direction tells which row of the table failed.
    EXPECT_EQ(PathTextureIndex(c.Type, c.Direction), c.Index) << c.Type << " " << c.Direction;
  }
  // Names use backslash separators and are relative to the main folder; index 3 is the second of
  // type 1 and index 7 the second of type 3.
  EXPECT_STREQ(PathTextureNames[0], "texture\\helper_path_cars_1.bmp");
  EXPECT_STREQ(PathTextureNames[3], "texture\\helper_path_hum_2.bmp");
  EXPECT_STREQ(PathTextureNames[7], "texture\\helper_path_air_2.bmp");
}

TEST(EditorEnvironment, HelperFilesLieInTheMainFolder) {
  // The helper name is appended with one backslash whether or not the folder already ends in one.
  EXPECT_EQ(StripSplinePath("C:\\Zarv"), "C:\\Zarv\\helper\\path.sli");
  EXPECT_EQ(MarkerMeshPath("\\work\\demo\\"), "\\work\\demo\\helper\\ks.x");
}

TEST(EditorEnvironment, TheMainFolderIsTheParentOfTheProgramFolder) {
  // The last folder is dropped, and a trailing backslash does not count as an extra empty folder.
  EXPECT_EQ(MainFolderForProgramFolder("\\opt\\Zarv\\ZarvObjEdit"), "\\opt\\Zarv");
  EXPECT_EQ(MainFolderForProgramFolder("\\opt\\Zarv\\bin\\"), "\\opt\\Zarv");
  TEditorOptions options;
  // With no main folder given, the parent of the program folder is chosen.
  EXPECT_EQ(ChooseMainFolder(options, "\\opt\\Zarv\\bin"), "\\opt\\Zarv");
  // Only checked for non-emptiness, since it depends on where the test binary runs from.
  EXPECT_FALSE(RunningProgramFolder().empty());
}

TEST(EditorEnvironment, TheInstalledCopyIsShareZarvBesideTheProgramFolder) {
  // The installed copy is the program folder's parent plus `share\zarv`; an empty program folder
  // means there is no installed copy.
  EXPECT_EQ(InstalledDataFolder("\\usr\\bin"), "\\usr\\share\\zarv");
  EXPECT_EQ(InstalledDataFolder("\\opt\\Zarv\\bin\\"), "\\opt\\Zarv\\share\\zarv");
  EXPECT_EQ(InstalledDataFolder(""), "");
}

// Each helper file from the main folder when it is there, else from the installed copy when
// that has it, else by its main-folder name (reported missing when used).
TEST(EditorEnvironment, HelperFilesTheMainFolderLacksComeFromTheInstalledCopy) {
  // The process id keeps parallel runs apart, and the first `remove_all` clears anything a crashed
  // run left behind.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("zarv_helper_files_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // Creates the file's parent folders first, then writes a one-byte file.
  const auto put = [&](const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(root / folder / std::filesystem::path(name).parent_path());
    WriteFileBytes(ToContentPath((root / folder / name).string()), "x");
  };
  // Main has `cars_1` and `ks.x`; installed has those plus `cars_2` and `path.sli`; neither has
  // `hum_1`.
  put("main", "texture/helper_path_cars_1.bmp");
  put("main", "helper/ks.x");
  put("installed", "texture/helper_path_cars_1.bmp");
  put("installed", "texture/helper_path_cars_2.bmp");
  put("installed", "helper/path.sli");
  put("installed", "helper/ks.x");
  const std::string main = ToContentPath((root / "main").string());
  const std::string installed = ToContentPath((root / "installed").string());

  const THelperFiles files = FindHelperFiles(main, installed);
  // A texture found in the main folder, or found nowhere, keeps its relative name. Only one taken
  // from the installed copy gets that folder prefixed.
  EXPECT_EQ(files.PathTextures[0], "texture\\helper_path_cars_1.bmp");
  EXPECT_EQ(files.PathTextures[1], installed + "\\texture\\helper_path_cars_2.bmp");
  EXPECT_EQ(files.PathTextures[2], "texture\\helper_path_hum_1.bmp");
  // The spline and the mesh are full paths under whichever folder supplies them.
  EXPECT_EQ(files.StripSpline, installed + "\\helper\\path.sli");
  EXPECT_EQ(files.MarkerMesh, main + "\\helper\\ks.x");
  // Only files actually taken from the installed copy are listed, by relative name, textures
  // first. So `cars_1` and `ks.x`, which the main folder has, are absent.
  EXPECT_EQ(files.FromInstalledCopy,
            (std::vector<std::string>{"texture\\helper_path_cars_2.bmp", "helper\\path.sli"}));
  // The note shows the folder in OS form and joins the relative names with ", ".
  EXPECT_EQ(InstalledHelpersNote(files),
            "The main folder lacks helper files; the installed ones in \"" + ToOsPath(installed) +
                "\" are used: texture\\helper_path_cars_2.bmp, helper\\path.sli");

  // With no installed copy, a missing file keeps its main-folder path and is not listed, so the
  // note is empty.
  const THelperFiles without = FindHelperFiles(main, "");
  EXPECT_EQ(without.StripSpline, main + "\\helper\\path.sli");
  EXPECT_TRUE(without.FromInstalledCopy.empty());
  EXPECT_EQ(InstalledHelpersNote(without), "");
  std::filesystem::remove_all(root);
}

TEST(EditorEnvironment, MainFolderOptionOverridesAndIsMadeAbsolute) {
  TEditorOptions options;
  // Forward slashes become backslashes and the trailing one is dropped.
  options.MainFolder = "/data/demo/";
  EXPECT_EQ(ChooseMainFolder(options, "\\opt\\Zarv\\bin"), "\\data\\demo");
  // A relative option is resolved against the current working folder.
  options.MainFolder = "demo";
  const std::string expected = ToContentPath((std::filesystem::current_path() / "demo").string());
  EXPECT_EQ(ChooseMainFolder(options, "\\opt\\Zarv\\bin"), expected);
}

TEST(EditorEnvironment, BlinkToggledByTheTimerAndOnBySelecting) {
  // Starts off, each timer tick flips it, and a selection change turns it on whatever it was.
  TBlinkState blink;
  EXPECT_FALSE(blink.BlinkOn);
  blink.TimerTick();
  EXPECT_TRUE(blink.BlinkOn);
  blink.TimerTick();
  EXPECT_FALSE(blink.BlinkOn);
  blink.SelectionChanged();
  EXPECT_TRUE(blink.BlinkOn);
  EXPECT_EQ(TBlinkState::IntervalMilliseconds, 500);
}

TEST(EditorOptions, WindowCommandLines) {
  // An empty command line is valid: the window opens without an object and not in render mode.
  TEditorOptions options = ParseEditorOptions({});
  EXPECT_TRUE(options.Error.empty());
  EXPECT_TRUE(options.ObjectFile.empty());
  EXPECT_FALSE(options.Render);

  // A word that is not an option is taken as the object file.
  options = ParseEditorOptions({"--main-folder", "/x/main", "crossing.sco"});
  EXPECT_TRUE(options.Error.empty());
  EXPECT_EQ(options.MainFolder, "/x/main");
  EXPECT_EQ(options.ObjectFile, "crossing.sco");
}

TEST(EditorOptions, RenderCommandLine) {
  // `--render` takes two positional words, the object and the output image, and `--size` is
  // WIDTHxHEIGHT.
  const TEditorOptions options = ParseEditorOptions({"--render", "a.sco", "out.png", "--size", "320x200",
                                                     "--yaw", "45", "--pitch", "-30.5", "--distance", "80"});
  EXPECT_TRUE(options.Error.empty()) << options.Error;
  EXPECT_TRUE(options.Render);
  EXPECT_EQ(options.ObjectFile, "a.sco");
  EXPECT_EQ(options.RenderOutput, "out.png");
  EXPECT_EQ(options.RenderWidth, 320);
  EXPECT_EQ(options.RenderHeight, 200);
  EXPECT_EQ(options.Yaw, 45.0f);
  EXPECT_EQ(options.Pitch, -30.5f);
  EXPECT_EQ(options.Distance, 80.0f);
}

TEST(EditorOptions, AValueMayFollowItsOptionAfterAnEqualsSign) {
  // The common start-up refuses words of a single dash, so a negative value comes this way.
  const TEditorOptions options = ParseEditorOptions(
      {"--render", "a.sco", "out.png", "--pitch=-60", "--yaw=-15", "--size=64x48", "--main-folder=/content"});
  EXPECT_TRUE(options.Error.empty()) << options.Error;
  EXPECT_EQ(options.Pitch, -60.0f);
  EXPECT_EQ(options.Yaw, -15.0f);
  EXPECT_EQ(options.RenderWidth, 64);
  EXPECT_EQ(options.MainFolder, "/content");
  // The error names the option without its `=value` part, followed by the bad value.
  EXPECT_EQ(ParseEditorOptions({"--render", "a.sco", "b.png", "--pitch=x"}).Error,
            "--pitch wants a number: x");
  EXPECT_EQ(ParseEditorOptions({"--frob=1"}).Error, "unknown option --frob");
}

TEST(EditorOptions, MalformedCommandLinesAreRefused) {
  // A missing or empty value, a second object file, render without an output or with an extra
  // word, a zero, oversized or unparsable size, NaN, a huge pitch, a negative distance, an option
  // cut off at the end, and an unknown option are all refused.
  const std::vector<std::vector<std::string>> cases = {
      {"--main-folder"},
      {"--main-folder", ""},
      {"a.sco", "b.sco"},
      {"--render", "a.sco"},
      {"--render", "a.sco", "b.png", "c"},
      {"--render", "a.sco", "b.png", "--size", "0x10"},
      {"--render", "a.sco", "b.png", "--size", "100000x10"},
      {"--render", "a.sco", "b.png", "--size", "big"},
      {"--render", "a.sco", "b.png", "--yaw", "nan"},
      {"--render", "a.sco", "b.png", "--pitch", "1e30"},
      {"--render", "a.sco", "b.png", "--distance", "-5"},
      {"--render", "a.sco", "b.png", "--distance"},
      {"--frobnicate"},
  };
  for (const auto& args : cases) {
    // Prints the whole argument list of the failing case.
    EXPECT_FALSE(ParseEditorOptions(args).Error.empty()) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace zarv::tools::objedit
