#include "tools/xconv/xconv_batch.h"

#include <cstdio>

#include "platform/fs/content_path.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/xconv/xconv_session.h"

namespace zarv::tools::xconv {

namespace {

// The log of one file, kept until it is printed.
class ConsoleView : public TXConvView {
 public:
  explicit ConsoleView(std::FILE* err) : err_(err) {}
  std::vector<std::string> Lines;

  void SetBusyLight(bool) override {}
  void RepaintBusyLight() override {}
  void ClearLog() override { Lines.clear(); }
  void AddLogLine(const std::string& line) override { Lines.push_back(line); }
  // Problems go to stderr at once, so scripts see them beside the exit status.
  void AddProblemLine(const std::string& line) override {
    std::fprintf(err_, "ZarvXConv: %s\n", Win1252ToUtf8(line).c_str());
    std::fflush(err_);
  }
  // Written files are not listed: a successful batch run prints nothing.
  void AddNoteLine(const std::string&) override {}

 private:
  std::FILE* err_;
};

}  // namespace

int RunXConvBatch(const TXConvSwitches& switches, std::FILE* out) {
  if (switches.Files.empty()) {
    std::fputs("ZarvXConv --no-window [switches] FILE.x ...\n", stderr);
    std::fputs(XConvSwitchHelp().c_str(), stderr);
    return 1;
  }
  TXConvSession session;
  ConsoleView view(stderr);
  bool allSucceeded = true;
  for (const std::string& file : switches.Files) {
    TConvertFileOutcome outcome =
        session.ConvertFile(FromOsPath(file), switches.Options, switches.ShowDetails, view);
    for (const std::string& line : view.Lines) {
      std::string text = Win1252ToUtf8(line) + "\n";
      std::fputs(text.c_str(), out);
    }
    std::fflush(out);
    allSucceeded = allSucceeded && outcome.Succeeded();
    if (QuitRequested()) return 1;  // a fatal error asked the program to end
  }
  return allSucceeded ? 0 : 1;
}

}  // namespace zarv::tools::xconv
