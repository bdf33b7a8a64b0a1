// Broken objects and models: the loaders return a failed status that names the file the
// fault lies in, its line where the loader knows it, and the text of the log line they
// wrote; they never throw, whatever failed beneath them (bad numbers, scripts that do not
// compile, blocks cut short, missing files).
#include <ostream>
#include <string>

#include "engine/foundation/keyword_file.h"
#include "engine/objects/scenery/tests/scenery_object_test_support.h"

namespace zarv::engine {
namespace {

struct LoadFailureCase {
  const char* Name;
  const char* File;        // what is loaded, in the golden folder
  const char* FailedFile;  // the file the report names, in the golden folder
  int Line;                // 0: none
  // The reason the report gives, or its start when the rest is the message of the part
  // that failed beneath the loader.
  std::string Reason;
  bool ReasonIsStart = false;
};

void PrintTo(const LoadFailureCase& c, std::ostream* os) {
  *os << c.Name;
}

std::string PrintName(const ::testing::TestParamInfo<LoadFailureCase>& info) {
  return info.param.Name;
}

class LoadFailureTest : public SceneryObjectTest, public ::testing::WithParamInterface<LoadFailureCase> {
 protected:
  void ExpectReport(const TStatus& status) const {
    const LoadFailureCase& c = GetParam();
    ASSERT_FALSE(status);
    const TReport& report = status.Report();
    EXPECT_EQ(report.File, InGolden(c.FailedFile));
    EXPECT_EQ(report.Line, c.Line);
    if (c.ReasonIsStart) {
      EXPECT_EQ(report.Reason.rfind(c.Reason, 0), 0u) << report.Reason;
    } else {
      EXPECT_EQ(report.Reason, c.Reason);
    }
    EXPECT_EQ(report.Severity, ReportSeverity::Error);
    // The log line is the one the program shows; the report says the same.
    EXPECT_TRUE(Logged(report.Reason)) << ::testing::PrintToString(LogMessages());
  }
};

using ObjectLoadFailureTest = LoadFailureTest;

TEST_P(ObjectLoadFailureTest, ReturnsTheFileLineAndReasonWithoutThrowing) {
  TComplMapObj object(content_);
  TStatus status;
  EXPECT_NO_THROW(status = object.LoadObject(context_, InGolden(GetParam().File)));
  ExpectReport(status);
  EXPECT_FALSE(object.Loaded);
}

std::string Golden(const std::string& name) {
  return std::string(GoldenFolder) + name;
}

INSTANTIATE_TEST_SUITE_P(
    Broken, ObjectLoadFailureTest,
    ::testing::Values(
        LoadFailureCase{"BadNumber", "broken_number.sco", "broken_number.sco", 4,
                        LineErrorText(Golden("broken_number.sco"), 4)},
        LoadFailureCase{"CameraReflexionWithABadNumber", "broken_camera.sco", "broken_camera.sco", 8,
                        LineErrorText(Golden("broken_camera.sco"), 8)},
        LoadFailureCase{"ScriptThatDoesNotCompile", "broken_script.sco", "broken_script.sco", 0,
                        ObjectNotLoadedText(Golden("broken_script.sco")) + " Script error: \"{endif}\"",
                        true},
        LoadFailureCase{"ScriptWithABadNumber", "broken_script_number.sco", "broken_script_number.sco", 0,
                        ObjectNotLoadedText(Golden("broken_script_number.sco")) + " '1,5'", true},
        LoadFailureCase{"MissingFile", "missing.sco", "missing.sco", 0,
                        ObjectNotLoadedText(Golden("missing.sco"))},
        // A model that fails is reported where it failed: its own file and line.
        LoadFailureCase{"ModelWithABadNumber", "broken_model.sco", "broken.cfg", 5,
                        LineErrorText(Golden("broken.cfg"), 5)},
        LoadFailureCase{"MissingModel", "broken_model_missing.sco", "missing.cfg", 0,
                        FileNotLoadedText(Golden("missing.cfg"))}),
    PrintName);

TEST_F(SceneryObjectTest, AnObjectFromTextReportsTheNameItWasGiven) {
  TComplMapObj object(content_);
  TStatus status;
  EXPECT_NO_THROW(status = object.LoadObjectFromText(context_, Read(InGolden("broken_script.sco")),
                                                     InGolden("from_memory.sco")));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.Report().File, InGolden("from_memory.sco"));
  EXPECT_EQ(
      status.Report().Reason.rfind(ObjectNotLoadedText(InGolden("from_memory.sco")) + " Script error:", 0),
      0u);
}

using ModelLoadFailureTest = LoadFailureTest;

TEST_P(ModelLoadFailureTest, ReturnsTheFileLineAndReasonWithoutThrowing) {
  TComplObj model(content_);
  TStatus status;
  EXPECT_NO_THROW(
      status = model.LoadModel(context_, InGolden(GetParam().File), GoldenFolder, {"Light"}, {}, false));
  ExpectReport(status);
}

INSTANTIATE_TEST_SUITE_P(
    Broken, ModelLoadFailureTest,
    ::testing::Values(
        LoadFailureCase{"BadNumber", "broken.cfg", "broken.cfg", 5, LineErrorText(Golden("broken.cfg"), 5)},
        LoadFailureCase{"CutOffInsideAKeyword", "broken_cut.cfg", "broken_cut.cfg", 6,
                        LineErrorText(Golden("broken_cut.cfg"), 6)},
        // Texture-change files count their keyword lines, and their message names that count.
        LoadFailureCase{"TextureChangeFileWithABadNumber", "broken_texchanges.cfg", "broken_changes.txt", 2,
                        LineErrorText(Golden("broken_changes.txt"), 2)},
        LoadFailureCase{"MissingTextureChangeFile", "broken_texchanges_missing.cfg", "missing.txt", 0,
                        FileNotLoadedText(Golden("missing.txt"))},
        LoadFailureCase{"MissingFile", "missing.cfg", "missing.cfg", 0,
                        FileNotLoadedText(Golden("missing.cfg"))}),
    PrintName);

}  // namespace
}  // namespace zarv::engine
