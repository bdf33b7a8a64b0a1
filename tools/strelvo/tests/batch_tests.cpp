/*
 * Runs the built Strelvo program with --no-window in a fresh temporary folder and checks its exit
 * status, stdout and stderr. The tests cover several rules: compile and export print each written
 * file on stdout in argument order, and every failure goes to stderr with status 1. A file that
 * was not written is never printed, and an existing definition or input is never overwritten.
 * Warnings about profiles left out still give status 0, and a backslash in a given name stays part
 * of that name.
 */
#include <gtest/gtest.h>

#include "tools/common/test_program_run.h"

#include "tools/strelvo/tests/strelvo_test_support.h"

namespace zarv::tools::strelvo {

namespace {

// Prepends --no-window so every run takes the batch path and needs no display.
ProgramRunResult RunStrelvo(const QStringList& args) {
  return RunBuiltProgram("Strelvo", QStringList{"--no-window"} + args);
}

// Turns the fixture's std::string paths into QString for the argument lists.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

class StrelvoBatch : public StrelvoFolder {};

}  // namespace

TEST_F(StrelvoBatch, CompileAndExportNameWhatTheyWrote) {
  const std::string street = Copy("street.txt");
  ProgramRunResult compiled = RunStrelvo({"compile", Q(street)});
  EXPECT_EQ(compiled.ExitCode, 0) << compiled.Err;
  EXPECT_EQ(compiled.Out, Path("street.sli") + "\n");
  // rfind with position 0 only matches at the start, so this checks that the file begins with that
  // header line.
  EXPECT_EQ(Read("street.sli").rfind("File created with Strelvo v1.000\r\n", 0), 0u);

  // Exports the street.sli just compiled together with a copied road.sli, so stdout must list
  // street.x before road.x.
  ProgramRunResult exported = RunStrelvo({"export", Q(Path("street.sli")), Q(Copy("road.sli"))});
  EXPECT_EQ(exported.ExitCode, 0) << exported.Err;
  EXPECT_EQ(exported.Out, Path("street.x") + "\n" + Path("road.x") + "\n");
  EXPECT_TRUE(Exists("street.x"));
  EXPECT_TRUE(Exists("road.x"));
}

TEST_F(StrelvoBatch, FailuresGoToStderrWithExitStatusOne) {
  struct Case {
    QStringList args;
    std::string errorPart;
  };
  const std::string street = Copy("street.txt");
  Write("bad.txt", "[middle]\n[sidewalk]\nwalk.bmp\nfour\n");
  // Each case pairs arguments with text expected somewhere in stderr. Empty arguments, a lone
  // command or an unknown command all give the usage text. The bad.txt case is followed by the
  // good street file in the same run.
  const Case cases[] = {
      {{}, "Usage: Strelvo --no-window compile"},
      {{"compile"}, "Usage"},
      {{"draw", Q(street)}, "Usage"},
      {{"compile", Q(Path("missing.txt"))}, "The file \"" + Path("missing.txt") + "\" could not be loaded!"},
      {{"compile", Q(Path("bad.txt")), Q(street)}, "In \"" + Path("bad.txt") + "\" there was an error!"},
      {{"export", Q(Copy("editor_only.sli"))}, "gives no mesh"},
      {{"export", Q(Copy("broken.sli"))}, "kein g\xC3\xBCltiger Gleitkommawert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ProgramRunResult result = RunStrelvo(c.args);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(c.errorPart), std::string::npos) << result.Err;
  }
  // The good file after the bad one was still compiled.
  EXPECT_TRUE(Exists("street.sli"));
  // bad.txt failed to parse, so no definition appears for it; editor_only.sli gives no mesh, so no
  // .x either.
  EXPECT_FALSE(Exists("bad.sli"));
  EXPECT_FALSE(Exists("editor_only.x"));
}

}  // namespace zarv::tools::strelvo

namespace zarv::tools::strelvo {
namespace {

TEST_F(StrelvoBatch, NothingWrittenIsNeverReportedAsWritten) {
  // A folder where the definition should go: the write fails and says so.
  const std::string street = Copy("street.txt");
  // A directory at the output path makes writing street.sli fail.
  std::filesystem::create_directories(root_ / "street.sli");
  ProgramRunResult run = RunStrelvo({"compile", Q(street)});
  EXPECT_EQ(run.ExitCode, 1);
  // The failed write must not be named on stdout.
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("street.sli"), std::string::npos) << run.Err;

  // A file without a street is an error, and a definition is never replaced by a skeleton.
  Write("hand.sli", "hand-edited");
  Write("empty.txt", "");
  // Both inputs hold no street, so each gets its own error and neither produces or changes a
  // definition.
  run = RunStrelvo({"compile", Q(Path("hand.sli")), Q(Path("empty.txt"))});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("No street found in \"" + Path("hand.sli") + "\""), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("No street found in \"" + Path("empty.txt") + "\""), std::string::npos) << run.Err;
  EXPECT_EQ(Read("hand.sli"), "hand-edited");
  EXPECT_FALSE(Exists("empty.sli"));
}

TEST_F(StrelvoBatch, HelpAndUnknownOptionsNeedNoDisplay) {
  // The help and unknown-option checks, and the refusal to run without a display, come from the
  // shared helpers.
  ExpectUsageHandling("Strelvo", {"Usage: Strelvo", "compile STREET.txt", "export SPLINE.sli"});
  ExpectNoDisplayRefusal("Strelvo");
}

}  // namespace
}  // namespace zarv::tools::strelvo

namespace zarv::tools::strelvo {
namespace {

// A definition saved as "name.x" is never replaced by its own mesh.
TEST_F(StrelvoBatch, ExportNeverWritesOverItsDefinition) {
  // The definition is saved under a .x name, so its mesh's output name would be the input's own
  // path.
  std::filesystem::copy_file(Copy("road.sli"), root_ / "road_mesh.x");
  const std::string before = Read("road_mesh.x");
  const ProgramRunResult run = RunStrelvo({"export", Q(Path("road_mesh.x"))});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("The mesh of \"" + Path("road_mesh.x") +
                         "\" would replace the file itself: nothing was written."),
            std::string::npos)
      << run.Err;
  // The bytes must be unchanged, proving nothing was written over the input.
  EXPECT_EQ(Read("road_mesh.x"), before);
}

}  // namespace
}  // namespace zarv::tools::strelvo

namespace zarv::tools::strelvo {
namespace {

TEST_F(StrelvoBatch, ExportWarnsOfProfilesLeftOut) {
  // Profiles left out are only warnings: the mesh is still written and the status stays 0.
  const ProgramRunResult run = RunStrelvo({"export", Q(Copy("bad_texture_numbers.sli"))});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, Path("bad_texture_numbers.x") + "\n");
  EXPECT_NE(
      run.Err.find("Strelvo: warning: " + Path("bad_texture_numbers.sli") + ": profile 3 names texture 1"),
      std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("profile 4 names texture -1"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace zarv::tools::strelvo

namespace zarv::tools::strelvo {
namespace {

// A backslash in a name given on the command line is a character of that name.
TEST_F(StrelvoBatch, ABackslashInTheNameGivenIsNoSeparator) {
  const std::string street = Copy("street.txt");
  // Creates a file whose name holds a literal backslash, plus a decoy st/reet.txt. Compiling the
  // first must write beside it and not under st/.
  std::filesystem::copy_file(street, root_ / "st\\reet.txt");
  std::filesystem::create_directories(root_ / "st");
  std::filesystem::copy_file(street, root_ / "st" / "reet.txt");
  const ProgramRunResult run = RunStrelvo({"compile", Q(Path("st\\reet.txt"))});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, Path("st\\reet.sli") + "\n");
  EXPECT_TRUE(Exists("st\\reet.sli"));
  EXPECT_FALSE(Exists("st/reet.sli"));
}

}  // namespace
}  // namespace zarv::tools::strelvo
