// The Lakivo program itself, run as a batch command.
#include <gtest/gtest.h>

#include "tools/common/test_program_run.h"

#include "tools/lakivo/tests/lakivo_test_support.h"

namespace zarv::tools::lakivo {

namespace {

// Every batch test adds --no-window, which makes the program bake and exit instead of opening its
// window.
ProgramRunResult RunLakivo(const QStringList& args) {
  return RunBuiltProgram("Lakivo", QStringList{"--no-window"} + args);
}

// Paths built by the fixture are std::string, while the run helper takes QString arguments.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Each test gets its own temporary repaint folder from RepaintFolder.
class LakivoBatch : public RepaintFolder {};

}  // namespace

TEST_F(LakivoBatch, BakesWithoutAskingAndSaysWhereTheResultIs) {
  // Uniform layout: base RGB 5,6,7, alpha image red 99, and zero mask, offset and scale.
  Layout(2, 2, Argb(255, 5, 6, 7), Argb(255, 99, 0, 0), 0, 0, 0);
  // A magenta bitmap keeps the base colour whatever the mask, so pixel 3 should be the base RGB
  // 5,6,7 with the alpha image's red 99 as its alpha, that is Argb(99, 5, 6, 7).
  WriteImage(root_ / "paint.bmp", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  const ProgramRunResult run = RunLakivo({Q(Path("paint.rpc")), Q(Path("paint.bmp"))});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Standard output names the result, so a caller can find the written file.
  EXPECT_NE(run.Out.find("paint.dds"), std::string::npos);
  int w = 0, h = 0;
  EXPECT_EQ(ReadImage(root_ / "paint.dds", w, h).at(3), Argb(99, 5, 6, 7));
}

TEST_F(LakivoBatch, FailuresGiveStatusOneAndAReason) {
  // No arguments at all is a usage failure.
  EXPECT_EQ(RunLakivo({}).ExitCode, 1);
  const ProgramRunResult missing = RunLakivo({Q(Path("none.rpc")), Q(Path("paint.bmp"))});
  EXPECT_EQ(missing.ExitCode, 1);
  // The reason comes from reading the configuration and names the file that could not be opened.
  EXPECT_NE(missing.Err.find("none.rpc"), std::string::npos) << missing.Err;
}

}  // namespace zarv::tools::lakivo

namespace zarv::tools::lakivo {
namespace {

// The window starts with the configuration alone (the file manager opens an .rpc so) and
// asks for the bitmap; a batch run still needs both.
TEST_F(LakivoBatch, TheWindowStartsWithTheConfigurationAloneABatchRunNeedsBoth) {
  const char* wantsBoth = "name the repaint configuration (.rpc) and the painted bitmap";
  // Without --no-window a lone configuration starts the window, so the message asking for both
  // files must not appear.
  const ProgramRunResult window = RunBuiltProgram("Lakivo", {Q(Path("paint.rpc"))});
  EXPECT_EQ(window.Err.find(wantsBoth), std::string::npos) << window.Err;
  // Three files are too many in either mode.
  const ProgramRunResult tooMany = RunBuiltProgram("Lakivo", {"a.rpc", "b.bmp", "c.bmp"});
  EXPECT_EQ(tooMany.ExitCode, 1);
  EXPECT_NE(tooMany.Err.find(wantsBoth), std::string::npos) << tooMany.Err;
  // In batch mode a lone configuration is refused with the same message.
  const ProgramRunResult batch = RunLakivo({Q(Path("paint.rpc"))});
  EXPECT_EQ(batch.ExitCode, 1);
  EXPECT_NE(batch.Err.find(wantsBoth), std::string::npos) << batch.Err;
}

TEST_F(LakivoBatch, HelpAndUnknownOptionsNeedNoDisplay) {
  // The usage text must contain these three pieces, the name of the result among them.
  ExpectUsageHandling("Lakivo", {"Usage: Lakivo", "CONFIG.rpc BITMAP.bmp", "BITMAP.dds"});
  ExpectNoDisplayRefusal("Lakivo");
}

TEST_F(LakivoBatch, ANameOutsideWindows1252BakesTheBitmapItNames) {
  Layout(2, 2, Argb(255, 5, 6, 7), Argb(255, 99, 0, 0), 0, 0, 0);
  const std::string polish =
      "\xC5\x82\xC3\xB3"
      "d\xC5\xBA";  // "łódź"
  WriteImage(root_ / "plain.bmp", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  // The bitmap is written under a plain name and then renamed, so only the program, not
  // WriteImage, has to handle the non-ASCII name.
  std::filesystem::rename(root_ / "plain.bmp", root_ / (polish + ".bmp"));
  const ProgramRunResult run = RunLakivo({Q(Path("paint.rpc")), Q(Path(polish + ".bmp"))});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Standard output is exactly the full result path followed by a newline.
  EXPECT_EQ(run.Out, Path(polish + ".dds") + "\n");
  EXPECT_TRUE(std::filesystem::exists(root_ / (polish + ".dds")));
}

}  // namespace
}  // namespace zarv::tools::lakivo

namespace zarv::tools::lakivo {
namespace {

TEST_F(LakivoBatch, AResultThatCannotBeWrittenIsAFailure) {
  Layout(2, 2, Argb(255, 5, 6, 7), Argb(255, 99, 0, 0), 0, 0, 0);
  WriteImage(root_ / "paint.bmp", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  std::filesystem::create_directories(root_ / "paint.dds");  // a folder where the texture goes
  const ProgramRunResult run = RunLakivo({Q(Path("paint.rpc")), Q(Path("paint.bmp"))});
  // A failed save prints nothing on standard output and reports the path it could not write.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("Could not write \"" + Path("paint.dds") + "\""), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace zarv::tools::lakivo

namespace zarv::tools::lakivo {
namespace {

// The result never replaces one of the repaint's own files, whatever the spelling of its name.
TEST_F(LakivoBatch, TheResultNeverReplacesAnInput) {
  Layout(2, 2, Argb(255, 5, 6, 7), Argb(255, 99, 0, 0), 0, 0, 0);
  WriteImage(root_ / "painted.dds", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  // The layout's mask named in capitals: the result of "painted2.bmp" finds it by letter case.
  WriteImage(root_ / "PAINTED2.DDS", 2, 2, [](int, int) { return Argb(0, 0, 0, 0); });
  WriteImage(root_ / "painted2.bmp", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  // The configuration names PAINTED2.DDS as the mask, so the second case's result, painted2.dds,
  // matches an input only when letter case is ignored.
  Config("base.bmp\r\nalpha.bmp\r\nPAINTED2.DDS\r\noffset.bmp\r\nscale.bmp\r\n");
  struct Case {
    std::string Bitmap, Output;
  };
  // In the first case the bitmap is itself named painted.dds, so its own result name would
  // overwrite it.
  for (const Case& c : {Case{"painted.dds", "painted.dds"}, Case{"painted2.bmp", "PAINTED2.DDS"}}) {
    SCOPED_TRACE(c.Bitmap);
    // The file that would be overwritten is read before and after the run, showing it is left byte
    // for byte as it was.
    const std::string before = ReadFile(c.Output);
    const ProgramRunResult run = RunLakivo({Q(Path("paint.rpc")), Q(Path(c.Bitmap))});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("is one of the files of this repaint: nothing was written."), std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadFile(c.Output), before);
  }
}

TEST_F(LakivoBatch, AFailedWriteSaysWhyInWords) {
  Layout(2, 2, Argb(255, 5, 6, 7), Argb(255, 99, 0, 0), 0, 0, 0);
  WriteImage(root_ / "paint.bmp", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  std::filesystem::create_directories(root_ / "paint.dds");  // a folder where the texture goes
  const ProgramRunResult run = RunLakivo({Q(Path("paint.rpc")), Q(Path("paint.bmp"))});
  EXPECT_EQ(run.ExitCode, 1);
  // The reason ends with the system's words for a directory standing at the target.
  EXPECT_NE(run.Err.find("Could not write \"" + Path("paint.dds") + "\": Is a directory."), std::string::npos)
      << run.Err;
}

}  // namespace
}  // namespace zarv::tools::lakivo
