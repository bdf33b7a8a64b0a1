/*
 * Runs the converter in its windowless batch mode as a separate process and checks the results.
 * Every switch must write the same bytes as the engine converting in-process, and load failures
 * and details go to stdout, problems to stderr, with exit status 1. Switch parsing, usage without
 * a display and the writing of the log are covered, then the edge cases of output files: an
 * unwritable mesh path, a backslash in a name, an input named like its output, clashing separate
 * files, a bad material index, a file without a mesh and deeply nested frames.
 */
#include <gtest/gtest.h>

#include "tools/common/test_program_run.h"

#include "engine/meshformats/x_to_z3d.h"
#include "engine/meshformats/z3d_file.h"
#include "tools/common/namespaces.h"
#include "tools/xconv/tests/xconv_test_support.h"
#include "tools/xconv/xconv_switches.h"

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

ProgramRunResult RunXConv(const QStringList& args) {
  return RunBuiltProgram("ZarvXConv", args);
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// What the engine writes for the file with these switches, converted in this process.
std::string EngineOutput(const std::string& fixture, const ConvertOptions& options,
                         const std::string& suffix) {
  XConvTempFolder folder;
  // The copy is named engine.x so the engine's output name matches the one the command-line run
  // writes.
  std::string path = folder.Copy(fixture, "engine.x");
  std::unique_ptr<TXFileData> root;
  EXPECT_TRUE(LoadXFile(path, root));
  EXPECT_TRUE(ConvertXToZ3d(root.get(), path, options));
  return FileBytes(folder.Path("engine" + suffix + ".z3d"));
}

TEST(XConvBatch, EverySwitchGivesTheEnginesBytes) {
  struct Case {
    const char* Switch;
    void (*Set)(ConvertOptions&);
    const char* Suffix;
  };
  // Each case gives the switch, the option change it stands for and the output suffix; with
  // separate files the fixture's mesh is written as engine_Sign.z3d.
  const Case cases[] = {
      {nullptr, [](ConvertOptions&) {}, ""},
      {"--separate-files", [](ConvertOptions& o) { o.SeparateFiles = true; }, "_Sign"},
      {"--no-opt-materials", [](ConvertOptions& o) { o.OptimizeMaterials = false; }, ""},
      {"--no-opt-vertices", [](ConvertOptions& o) { o.OptimizeVertices = false; }, ""},
      {"--local-pos-as-global", [](ConvertOptions& o) { o.SubmeshLocalPosAsGlobal = true; }, ""},
      {"--no-remove-specular", [](ConvertOptions& o) { o.RemoveSpecular = false; }, ""},
      {"--no-z-up", [](ConvertOptions& o) { o.XFileZUp = false; }, ""},
      {"--all-normals-up", [](ConvertOptions& o) { o.AllNormalsUp = true; }, ""},
  };
  std::string defaultBytes;
  for (const Case& c : cases) {
    ConvertOptions options;
    c.Set(options);
    std::string expected = EngineOutput("sign.x", options, c.Suffix);
    ASSERT_FALSE(expected.empty());
    XConvTempFolder folder;
    std::string path = folder.Copy("sign.x", "engine.x");
    QStringList args{"--no-window"};
    if (c.Switch) args << c.Switch;
    args << Q(path);
    ProgramRunResult run = RunXConv(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    // The defaults case is first, so defaultBytes is set before any switch's bytes are compared
    // with it.
    EXPECT_EQ(FileBytes(folder.Path(std::string("engine") + c.Suffix + ".z3d")), expected)
        << (c.Switch ? c.Switch : "defaults");
    // Each switch changes the output of this file.
    if (c.Switch == nullptr)
      defaultBytes = expected;
    else
      EXPECT_NE(expected, defaultBytes) << c.Switch;
  }
}

TEST(XConvBatch, ShowDetailsPrintsTheLogAndFailuresGiveExitStatus1) {
  XConvTempFolder folder;
  std::string sign = folder.Copy("sign.x");
  std::string empty = folder.Copy("empty.x");
  ProgramRunResult run = RunXConv({"--no-window", "--show-details", Q(sign)});
  EXPECT_EQ(run.ExitCode, 0);
  // rfind at position 0 checks that the output starts with the details header.
  EXPECT_EQ(run.Out.rfind("Object:            sign.x\n\n\n + File Data: \n   Version: 3.2\n", 0), 0u)
      << run.Out;

  // A missing file before a good one: the good one still converts, but the run exits 1 and the
  // load message is the only stdout line.
  run = RunXConv({"--no-window", Q(folder.Path("missing.x")), Q(sign)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "Datei " + folder.Path("missing.x") + " konnte nicht geladen werden!\n");

  run = RunXConv({"--no-window", Q(empty)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("Export failed!!"), std::string::npos) << run.Err;
}

TEST(XConvBatch, RejectsUnknownSwitchesAndMissingFiles) {
  // An unknown switch, no file at all, and --log without its value each exit 1.
  ProgramRunResult run = RunXConv({"--no-window", "--frobnicate", "a.x"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("unknown switch --frobnicate"), std::string::npos);
  run = RunXConv({"--no-window"});
  EXPECT_EQ(run.ExitCode, 1);
  run = RunXConv({"--no-window", "--log"});
  EXPECT_EQ(run.ExitCode, 1);
}

TEST(XConvBatch, WritesTheLogWhenAsked) {
  XConvTempFolder folder;
  std::string log = folder.Path("conv.log");
  // The log file is written even when the only file fails to load.
  ProgramRunResult run = RunXConv({"--no-window", "--log", Q(log), Q(folder.Path("missing.x"))});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(FileBytes(log).find("could not be loaded!"), std::string::npos);
}

TEST(XConvSwitches, ParseTheTable) {
  TXConvSwitches switches;
  std::string error;
  // The later of --z-up and --no-z-up wins, and after "--" the word is a file, so --separate-files
  // stays off.
  ASSERT_TRUE(ParseXConvSwitches({"a.x", "--z-up", "--no-z-up", "--", "--separate-files"}, switches, error));
  EXPECT_FALSE(switches.Options.XFileZUp);
  EXPECT_FALSE(switches.Options.SeparateFiles);
  EXPECT_EQ(switches.Files, (std::vector<std::string>{"a.x", "--separate-files"}));
  ConvertOptions defaults;
  TXConvSwitches none;
  ASSERT_TRUE(ParseXConvSwitches({}, none, error));
  EXPECT_EQ(none.Options.OptimizeMaterials, defaults.OptimizeMaterials);
  // The underscore spelling is not a switch.
  EXPECT_FALSE(ParseXConvSwitches({"--z_up"}, switches, error));
}

}  // namespace

}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

// secondX sets the second vertex's x, letting tests break a file mid-mesh or tell two meshes
// apart.
std::string Triangle(const std::string& name, const std::string& secondX = "1.0") {
  return "Frame " + name + " {\nMesh {\n 3;\n 0.0;0.0;0.0;,\n " + secondX +
         ";0.0;0.0;,\n 0.0;0.0;1.0;;\n 1;\n 3;0,1,2;;\n}\n}\n";
}

TEST(XConvBatch, ProblemsGoToStderrWithExitStatus1) {
  XConvTempFolder folder;
  const std::string cut = folder.Path("cut.x");
  ASSERT_TRUE(WriteFileBytes(cut, "xof 0302txt 0032\n" + Triangle("a") + Triangle("b", "1.x0")));
  ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", Q(cut)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("ZarvXConv: Warning: \"" + cut + "\" was read only up to line 16"),
            std::string::npos)
      << run.Err;
  EXPECT_TRUE(std::filesystem::exists(folder.Path("cut.z3d")));

  const std::string empty = folder.Copy("empty.x");
  run = RunBuiltProgram("ZarvXConv", {"--no-window", Q(empty)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("Export of \"" + empty + "\" failed: "), std::string::npos) << run.Err;

  const std::string pair = folder.Path("pair.x");
  ASSERT_TRUE(WriteFileBytes(pair, "xof 0302txt 0032\n" + Triangle("b") + Triangle("B")));
  // b and B under --separate-files: B is not written and the run fails, while pair_b.z3d still
  // exists.
  run = RunBuiltProgram("ZarvXConv", {"--no-window", "--separate-files", Q(pair)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("The mesh \"B\" was not written"), std::string::npos) << run.Err;
  EXPECT_TRUE(std::filesystem::exists(folder.Path("pair_b.z3d")));
}

}  // namespace
}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

TEST(XConvBatch, HelpAndUnknownOptionsNeedNoDisplay) {
  // The usage text must mention the program, --separate-files and z3d; without a display the
  // program refuses, with and without a file given.
  ExpectUsageHandling("ZarvXConv", {"Usage: ZarvXConv", "--separate-files", "z3d"});
  ExpectNoDisplayRefusal("ZarvXConv");
  ExpectNoDisplayRefusal("ZarvXConv", {"model.x"});
}

}  // namespace
}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

TEST(XConvBatch, AMeshThatCannotBeWrittenIsAFailure) {
  XConvTempFolder folder;
  const std::string sign = folder.Copy("sign.x");
  // A folder at the output path makes the write fail, and that must fail the run.
  std::filesystem::create_directories(folder.Path("sign.z3d"));  // a folder where the mesh goes
  const ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", Q(sign)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("\"" + folder.Path("sign.z3d") + "\" could not be written."), std::string::npos)
      << run.Err;
}

}  // namespace
}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

// A backslash in a name given on the command line is a character of that name: the file it
// names is converted and the mesh goes beside it, not into a folder.
TEST(XConvBatch, ABackslashInTheNameGivenIsNoSeparator) {
  XConvTempFolder folder;
  // A decoy back/slash.x holds empty.x, so converting the wrong file would fail the run.
  const std::string named = folder.Copy("sign.x", "back\\slash.x");
  std::filesystem::create_directories(folder.Path("back"));
  folder.Copy("empty.x", "back/slash.x");
  const ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", Q(named)});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(std::filesystem::exists(folder.Path("back\\slash.z3d")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("back/slash.z3d")));
}

}  // namespace
}  // namespace zarv::tools::xconv

namespace zarv::tools::xconv {
namespace {

// A .x file named like its own output is never replaced by the mesh.
TEST(XConvBatch, TheMeshNeverReplacesItsInput) {
  XConvTempFolder folder;
  // The input is named sign.z3d, the path its own output would take: the write is refused and the
  // input's bytes stay as they were.
  const std::string named = folder.Copy("sign.x", "sign.z3d");
  const std::string before = FileBytes(named);
  const ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", Q(named)});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("could not be written"), std::string::npos) << run.Err;
  EXPECT_EQ(FileBytes(named), before);
}

// Separate files whose names come out the same: the first mesh stays, the clash is named.
TEST(XConvBatch, SeparateFilesOfTheSameNameAreAFailure) {
  XConvTempFolder folder;
  struct Case {
    const char* First;
    const char* Second;
    const char* Written;
  };
  // The names b and b, and a_x and a\x, each end up as one file name; the second mesh's x of 2.0
  // lets the check see that the first mesh's 1.0 stayed.
  const Case cases[] = {{"b", "b", "same_b.z3d"}, {"a_x", "a\\x", "same_a_x.z3d"}};
  for (const Case& c : cases) {
    const std::string same = folder.Path("same.x");
    ASSERT_TRUE(WriteFileBytes(same, "xof 0302txt 0032\n" + Triangle(c.First) + Triangle(c.Second, "2.0")));
    const ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", "--separate-files", Q(same)});
    EXPECT_EQ(run.ExitCode, 1) << c.Second;
    EXPECT_NE(
        run.Err.find("ZarvXConv: The mesh \"" + std::string(c.Second) + "\" was not written: its file \"" +
                     folder.Path(c.Written) + "\" is already the file of the mesh \"" + c.First + "\"."),
        std::string::npos)
        << run.Err;
    std::unique_ptr<TX2Z3D_Mesh> mesh;
    ASSERT_TRUE(LoadZ3dFile(folder.Path(c.Written), mesh));
    EXPECT_EQ(mesh->Vertices[1].Position.x, 1.0f);  // the first mesh's
  }
}

// A face naming a material the mesh does not hold: refused, nothing written.
TEST(XConvBatch, AFaceNamingAMissingMaterialIsRefused) {
  XConvTempFolder folder;
  const std::string path = folder.Copy("bad_material.x");
  // Refused whether or not materials are optimised, and no .z3d is left behind.
  for (const char* materials : {"--opt-materials", "--no-opt-materials"}) {
    const ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", materials, Q(path)});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("Face 1 of the mesh \"Sign\" names the material 4, but the mesh has 1 materials."),
              std::string::npos)
        << run.Err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("bad_material.z3d")));
  }
}

// Frames without a mesh: the empty file is written as ever, and said.
TEST(XConvBatch, AFileWithoutAMeshIsSaid) {
  XConvTempFolder folder;
  const std::string path = folder.Copy("frames_only.x");
  const ProgramRunResult run = RunBuiltProgram("ZarvXConv", {"--no-window", Q(path)});
  EXPECT_EQ(run.ExitCode, 1);
  // Exactly one stderr line, exit 1, and the file is still written with zero vertices.
  EXPECT_EQ(run.Err, "ZarvXConv: \"" + path + "\" holds no mesh: the .z3d written is empty.\n");
  std::unique_ptr<TX2Z3D_Mesh> mesh;
  ASSERT_TRUE(LoadZ3dFile(folder.Path("frames_only.z3d"), mesh));
  EXPECT_EQ(mesh->VertexCount(), 0);
}

// Thousands of nested frames: the details stay in proportion to the file, in batch runs
// with one job and with several.
TEST(XConvBatch, TheDetailsOfDeepNestingStayInProportion) {
  XConvTempFolder folder;
  std::string text = "xof 0302txt 0032\n";
  // 4000 frames opened and never closed; the details must stay under 200 bytes per frame, cap the
  // indent at 32 levels and carry no carriage returns, with one and with two jobs.
  for (int k = 0; k < 4000; ++k) text += "Frame f {\n";
  const std::string nested = folder.Path("nested.x");
  ASSERT_TRUE(WriteFileBytes(nested, text));
  const std::string sign = folder.Copy("sign.x");
  for (const char* jobs : {"1", "2"}) {
    const ProgramRunResult run =
        RunBuiltProgram("ZarvXConv", {"--no-window", "--show-details", "--jobs", jobs, Q(nested), Q(sign)});
    EXPECT_EQ(run.ExitCode, 1);  // no mesh in the nested file
    EXPECT_LT(run.Out.size(), 4000u * 200) << jobs;
    EXPECT_NE(run.Out.find("(objects nested deeper than 32 levels are shown at the indent of level 32)"),
              std::string::npos);
    // The second file's details follow the first's, whole.
    EXPECT_NE(run.Out.find("Object:            sign.x\n\n\n + File Data: \n"), std::string::npos) << jobs;
    EXPECT_EQ(run.Out.find('\r'), std::string::npos);
  }
}

}  // namespace
}  // namespace zarv::tools::xconv
