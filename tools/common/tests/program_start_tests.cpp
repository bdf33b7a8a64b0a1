/*
 * Checks where a program's window library is looked for, and that the window entry refuses a
 * --no-window run: it returns status 1 and never calls the window function.
 */
#include "tools/common/program_start.h"

#include <gtest/gtest.h>

#include "tools/common/namespaces.h"

namespace zarv::tools {
using namespace zarv::engine;

namespace {

TEST(ProgramStart, TheWindowLibraryIsLookedForBesideTheProgramThenInAnInstalledTree) {
  // The library is named after the program with "_window.so" added; the first place is the
  // program's own folder, the second is lib/zarv beside that folder.
  EXPECT_EQ(WindowLibraryCandidates("/opt/zarv/bin/ZarvXConv", "ZarvXConv"),
            (std::vector<std::string>{"/opt/zarv/bin/ZarvXConv_window.so",
                                      "/opt/zarv/lib/zarv/ZarvXConv_window.so"}));
  EXPECT_EQ(WindowLibraryCandidates("/build/bin/Lakivo", "Lakivo").front(), "/build/bin/Lakivo_window.so");
}

TEST(ProgramStart, TheWindowLibraryRefusesBatchRuns) {
  char name[] = "prog";
  char noWindow[] = "--no-window";
  char* argv[] = {name, noWindow, nullptr};
  int windowRuns = 0;
  const TProgramInfo program{"prog", "Prog", "Usage: prog\n", nullptr};
  EXPECT_EQ(RunWindowProgram(2, argv, program,
                             [&](QApplication&, const TCommonOptions&) { return ++windowRuns, 0; }),
            1);
  EXPECT_EQ(windowRuns, 0);
}

}  // namespace
}  // namespace zarv::tools
