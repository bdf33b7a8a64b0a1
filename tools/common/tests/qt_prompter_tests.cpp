/*
 * Checks the Qt side of prompting: Windows-1252 text conversion, turning designer file filters and
 * suffixes into Qt's forms, mapping buttons, icons and answers, and showing a real message box. It
 * also checks that a quit request ends the event loop. The last tests cover program start, which
 * installs a prompter according to the mode and settles help and command-line problems before any
 * window or batch function runs. The quit flag and the current prompter are process-wide, so tests
 * reset them when they finish.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "tools/common/program_start.h"
#include "tools/common/qt_prompter.h"
#include "tools/common/test_application.h"

namespace zarv::tools {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The bytes 0x80, 0x93 and 0x94 lie in the range where Windows-1252 differs from Latin-1, so these
// cases show that the code page itself is used in both directions.
TEST(QtPrompter, DecodesWindows1252) {
  EXPECT_EQ(FromWin1252("Gr\xFC\xDF"
                        "e \x80"),
            QString::fromUtf8("Grüße €"));
  EXPECT_EQ(FromWin1252("\x93quoted\x94"), QString::fromUtf8("“quoted”"));
  EXPECT_EQ(ToWin1252(QString::fromUtf8("Grüße €")),
            "Gr\xFC\xDF"
            "e \x80");
}

// A designer filter holds description|patterns pairs. Patterns joined by ';' become
// space-separated. A description that already ends in its own pattern list is not given a second
// copy, while other parentheses, as in "(Windows)", are kept and the patterns appended. A
// description with no patterns gets "(*)".
TEST(QtPrompter, ConvertsDesignerFilters) {
  struct Case {
    const char* Designer;
    const char* Qt;
  };
  const Case cases[] = {
      {"X-File (*.x)|*.x", "X-File (*.x)"},
      {"Bitmaps|*.bmp;*.tga|All files|*.*", "Bitmaps (*.bmp *.tga);;All files (*.*)"},
      {"Images (*.bmp;*.tga)|*.bmp;*.tga", "Images (*.bmp *.tga)"},
      {"Scenery (Windows)|*.sco", "Scenery (Windows) (*.sco)"},
      {"Lonely", "Lonely (*)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToQtFilter(c.Designer), QString(c.Qt)) << c.Designer;
  // A leading "*." or "." is dropped, so the suffix has neither wildcard nor dot.
  EXPECT_EQ(ToDefaultSuffix("*.x"), "x");
  EXPECT_EQ(ToDefaultSuffix(".sco"), "sco");
  EXPECT_EQ(ToDefaultSuffix(""), "");
}

TEST(QtPrompter, MapsButtonsIconsAndAnswers) {
  EXPECT_EQ(ToQtButtons(PromptButtons::YesNoCancel),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(ToQtButtons(PromptButtons::YesCancel), QMessageBox::Yes | QMessageBox::Cancel);
  // NoButton means the box was closed without a click. It maps to Cancel when the buttons offer
  // one, and to No for YesNo (next case).
  EXPECT_EQ(ToPromptAnswer(QMessageBox::NoButton, PromptButtons::YesCancel), PromptAnswer::Cancel);
  EXPECT_EQ(ToQtIcon(PromptIcon::Error), QMessageBox::Critical);
  EXPECT_EQ(ToQtIcon(PromptIcon::None), QMessageBox::NoIcon);
  EXPECT_EQ(ToPromptAnswer(QMessageBox::Retry, PromptButtons::RetryCancel), PromptAnswer::Retry);
  EXPECT_EQ(ToPromptAnswer(QMessageBox::NoButton, PromptButtons::YesNo), PromptAnswer::No);
}

// The box is modal, so the zero timer fires inside its own event loop. There it finds the visible
// box, records what it shows and clicks No. Title and text are passed as Windows-1252 bytes and
// must arrive decoded.
TEST(QtPrompter, ShowsAMessageBoxWithTheTextsAndReturnsTheClickedButton) {
  TestApplication("zarv_tools_common_tests");
  QString seenTitle, seenText;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&]() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      seenTitle = box->windowTitle();
      seenText = box->text();
      seenIcon = box->icon();
      box->button(QMessageBox::No)->click();
    }
  });
  QtPrompter prompter;
  PromptAnswer answer = prompter.ShowMessage(
      PromptMessage{PromptIcon::Question, "Fr\xE4ge", "Wirklich l\xF6schen?", PromptButtons::YesNo});
  EXPECT_EQ(answer, PromptAnswer::No);
  EXPECT_EQ(seenTitle, QString::fromUtf8("Fräge"));
  EXPECT_EQ(seenText, QString::fromUtf8("Wirklich löschen?"));
  EXPECT_EQ(seenIcon, QMessageBox::Question);
}

TEST(QtPrompter, RequestQuitNotesItAndEndsTheEventLoop) {
  QApplication& app = TestApplication("zarv_tools_common_tests");
  // The quit flag is shared by the whole process and a fatal report sets it, so it is cleared both
  // before and after this test.
  ClearQuitRequest();
  QtPrompter prompter;
  QTimer::singleShot(0, [&]() { prompter.RequestQuit(); });
  // If RequestQuit failed to end the loop, this timer exits with status 2 after ten seconds, so
  // the test fails instead of hanging.
  QTimer failsafe;
  failsafe.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&failsafe, &QTimer::timeout, [&]() {
    timedOut = true;
    app.exit(2);
  });
  failsafe.start(10000);
  EXPECT_EQ(app.exec(), 0);
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
}

// --no-window is consumed and switches the mode to NoWindow with a stderr prompter. The remaining
// arguments, including the unknown "--z-up", are left in Rest for the program to check. Without
// the flag the mode returns to Window with a Qt prompter.
TEST(ProgramStart, InstallsThePrompterOfTheMode) {
  TProgramMode mode = TProgramMode::Window;
  TLogSink sink;
  TCommonOptions options = StartProgramMode({"--no-window", "a.x", "--z-up"}, mode, sink);
  EXPECT_EQ(mode, TProgramMode::NoWindow);
  EXPECT_EQ(options.Rest, (std::vector<std::string>{"a.x", "--z-up"}));
  EXPECT_NE(dynamic_cast<StderrPrompter*>(&CurrentPrompter()), nullptr);

  options = StartProgramMode({"b.x"}, mode, sink);
  EXPECT_EQ(mode, TProgramMode::Window);
  EXPECT_NE(dynamic_cast<QtPrompter*>(&CurrentPrompter()), nullptr);
  SetPrompter(nullptr);

  // --log without a file name fills Error rather than throwing.
  options = StartProgramMode({"--log"}, mode, sink);
  EXPECT_FALSE(options.Error.empty());
  SetPrompter(nullptr);
}

// With --no-window only the batch function runs, and its return value becomes the exit status (7
// here).
TEST(ProgramStart, RunsTheBatchWithoutAnApplication) {
  char name[] = "prog";
  char noWindow[] = "--no-window";
  char file[] = "f.x";
  char* argv[] = {name, noWindow, file, nullptr};
  bool windowRan = false;
  std::vector<std::string> seen;
  int status = RunProgram(
      3, argv, "Prog",
      [&](const TCommonOptions& options) {
        seen = options.Rest;
        return 7;
      },
      [&](QApplication&, const TCommonOptions&) {
        windowRan = true;
        return 0;
      });
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(windowRan);
  EXPECT_EQ(seen, std::vector<std::string>{"f.x"});

  char log[] = "--log";
  char* broken[] = {name, noWindow, log, nullptr};
  // A command-line error gives status 1, and neither main function is run.
  EXPECT_EQ(RunProgram(
                3, broken, "Prog", [](const TCommonOptions&) { return 0; },
                [](QApplication&, const TCommonOptions&) { return 0; }),
            1);
}

}  // namespace

}  // namespace zarv::tools

namespace zarv::tools {
namespace {

// -h answers with status 0, and an option rejected by the program's check gives 1; in both cases
// neither the batch nor the window function runs.
TEST(ProgramStart, HelpAndCommandLineProblemsComeBeforeAnyWindow) {
  char name[] = "prog";
  char help[] = "-h";
  char unknown[] = "--frobnicate";
  char* helpArgs[] = {name, help, nullptr};
  char* unknownArgs[] = {name, unknown, nullptr};
  int batchRuns = 0, windowRuns = 0;
  const TProgramInfo program{"prog", "Prog", "Usage: prog\n", [](const TCommonOptions& options) {
                               return UnknownOptionProblem(options.Rest);
                             }};
  const BatchMain batch = [&](const TCommonOptions&) { return ++batchRuns, 0; };
  const WindowMain window = [&](QApplication&, const TCommonOptions&) { return ++windowRuns, 0; };
  EXPECT_EQ(RunProgram(2, helpArgs, program, batch, window), 0);
  EXPECT_EQ(RunProgram(2, unknownArgs, program, batch, window), 1);
  EXPECT_EQ(batchRuns + windowRuns, 0);

  EXPECT_TRUE(IsHelpRequest({"a.x", "--help"}));
  // Everything after "--" is a file name, so a later "-h" is not a help request.
  EXPECT_FALSE(IsHelpRequest({"--", "-h"}));  // a file named "-h"
  // Qt's own options are removed along with their values: "-platform" takes the next argument,
  // "-style=fusion" carries its value inline.
  EXPECT_EQ(WithoutToolkitOptions({"-platform", "xcb", "-reverse", "a.x", "-style=fusion"}),
            std::vector<std::string>{"a.x"});
  EXPECT_EQ(UnknownOptionProblem({"a.x", "-q"}), "unknown option -q");
  // A lone "-" is not an option, and nothing after "--" is checked.
  EXPECT_EQ(UnknownOptionProblem({"a.x", "-", "--", "-q"}), "");
  EXPECT_EQ(LogFileProblem(""), "");
  // An empty name means no log file and no problem; a file in a folder that does not exist is
  // reported as one that cannot be created.
  EXPECT_NE(LogFileProblem("/nonexistent-folder/x.log").find("cannot be created"), std::string::npos);
}

}  // namespace
}  // namespace zarv::tools
