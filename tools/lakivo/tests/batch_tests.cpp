// The Lakivo program itself, run as a batch command.
#include <gtest/gtest.h>

#include <cstdio>

#include "tools/lakivo/tests/lakivo_test_support.h"

namespace {

struct CommandRun {
  int Status = -1;
  std::string Output;
};

CommandRun RunLakivo(const std::string& arguments) {
  const std::string command = std::string(ZARV_BIN_DIR) + "/Lakivo --no-window " + arguments + " 2>&1";
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe)) run.Output += buffer;
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class LakivoBatch : public RepaintFolder {};

}  // namespace

TEST_F(LakivoBatch, BakesWithoutAskingAndSaysWhereTheResultIs) {
  Layout(2, 2, Argb(255, 5, 6, 7), Argb(255, 99, 0, 0), 0, 0, 0);
  WriteImage(root_ / "paint.bmp", 2, 2, [](int, int) { return Argb(0, 255, 0, 255); });
  const CommandRun run = RunLakivo(Path("paint.rpc") + " " + Path("paint.bmp"));
  EXPECT_EQ(run.Status, 0) << run.Output;
  EXPECT_NE(run.Output.find("paint.dds"), std::string::npos);
  int w = 0, h = 0;
  EXPECT_EQ(ReadImage(root_ / "paint.dds", w, h).at(3), Argb(99, 5, 6, 7));
}

TEST_F(LakivoBatch, FailuresGiveStatusOneAndAReason) {
  EXPECT_EQ(RunLakivo("").Status, 1);
  const CommandRun missing = RunLakivo(Path("none.rpc") + " " + Path("paint.bmp"));
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Output.find("none.rpc"), std::string::npos) << missing.Output;
}
