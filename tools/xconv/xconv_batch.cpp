#include "tools/xconv/xconv_batch.h"

#include <algorithm>
#include <cstdio>

#include "engine/foundation/log.h"
#include "platform/fs/content_path.h"
#include "platform/fs/system_path.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/xconv/batch_jobs.h"
#include "tools/xconv/xconv_session.h"

namespace zarv::tools::xconv {

using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// The log of one file as it is printed (UTF-8, a line feed after each line), kept until
// the file is done; the details go to `out` as they are made.
class ConsoleView : public TXConvView {
 public:
  ConsoleView(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
  std::string Text;

  void SetBusyLight(bool) override {}
  void RepaintBusyLight() override {}
  void ClearLog() override { Text.clear(); }
  void AddLogLine(const std::string& line) override {
    Text += Win1252ToUtf8(line);
    Text += '\n';
  }
  // Streamed: the details of a big mesh are a million lines, which need not be held.
  void AddDetails(const std::string& path, const TXFileData& root) override {
    WriteText();
    bool carriageReturn = false;  // a CR at the end of a piece: its LF may start the next
    std::string lines;
    MakeDetailText(path, root, [&](std::string_view piece) {
      lines.clear();
      for (const char c : piece) {
        if (carriageReturn && c != '\n') lines += '\r';
        carriageReturn = c == '\r';
        if (!carriageReturn) lines += c;
      }
      const std::string utf8 = Win1252ToUtf8(lines);
      return std::fwrite(utf8.data(), 1, utf8.size(), out_) == utf8.size();
    });
    if (carriageReturn) std::fputc('\r', out_);
    std::fputc('\n', out_);
  }
  // What the log holds so far goes out, in order before anything streamed after it.
  void WriteText() {
    std::fwrite(Text.data(), 1, Text.size(), out_);
    Text.clear();
  }
  // Problems go to stderr at once, so scripts see them beside the exit status.
  void AddProblemLine(const std::string& line) override {
    std::fprintf(err_, "ZarvXConv: %s\n", Win1252ToUtf8(line).c_str());
    std::fflush(err_);
  }
  // Written files are not listed: a successful batch run prints nothing.
  void AddNoteLine(const std::string&) override {}

 private:
  std::FILE* out_;
  std::FILE* err_;
};

// One file of a batch run: problems on err while it converts, then its log on out.
bool ConvertForBatch(TXConvSession& session, const std::string& file, const TXConvSwitches& switches,
                     std::FILE* out, std::FILE* err) {
  ConsoleView view(out, err);
  const std::string contentPath = ContentPathOf(SystemPath(file));
  // The mesh never replaces the file it comes from (a .x file named "NAME.z3d").
  TRunInputs inputs;
  inputs.Add(contentPath);
  TConvertFileOutcome outcome =
      session.ConvertFile(contentPath, switches.Options, switches.ShowDetails, view);
  view.WriteText();
  std::fflush(out);
  return outcome.Succeeded();
}

int RunOneByOne(const TXConvSwitches& switches, std::FILE* out) {
  TXConvSession session;
  bool allSucceeded = true;
  for (const std::string& file : switches.Files) {
    allSucceeded = ConvertForBatch(session, file, switches, out, stderr) && allSucceeded;
    if (QuitRequested()) return 1;  // a fatal error asked the program to end
  }
  return allSucceeded ? 0 : 1;
}

}  // namespace

int BatchJobCount(const TXConvSwitches& switches) {
  const int jobs = switches.Jobs > 0 ? switches.Jobs : AvailableProcessors();
  // The log is one file written line by line: one file at a time keeps it in order.
  if (CurrentLogSink().LogEnabled) return 1;
  return std::max(1, std::min(jobs, static_cast<int>(switches.Files.size())));
}

int RunXConvBatch(const TXConvSwitches& switches, std::FILE* out) {
  if (switches.Files.empty()) {
    std::fputs("ZarvXConv --no-window [switches] FILE.x ...\n", stderr);
    std::fputs(XConvSwitchHelp().c_str(), stderr);
    return 1;
  }
  const int jobs = BatchJobCount(switches);
  // A worker converts what it is handed, whatever count it would choose itself.
  if (jobs == 1 && !StartedAsBatchWorker()) return RunOneByOne(switches, out);
  TXConvSession session;
  return RunBatchJobs(
      switches.Files, jobs,
      [&](size_t index, std::FILE* fileOut, std::FILE* fileErr) {
        return ConvertForBatch(session, switches.Files[index], switches, fileOut, fileErr);
      },
      out, stderr);
}

}  // namespace zarv::tools::xconv
