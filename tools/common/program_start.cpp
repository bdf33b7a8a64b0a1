/*
 * Decides how a program starts: printing help, reporting a bad command line, running in batch, or
 * opening its window library. RunProgram first answers --help and usage problems from the
 * arguments alone. With --no-window it installs a log sink, configures the allocator and the
 * stderr prompter, and calls the batch function. Otherwise it checks for a display, loads
 * PROGRAM_window.so with dlopen and passes the whole argv to its exported entry.
 */
#include "tools/common/program_start.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/memory/large_buffers.h"
#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"
#include "tools/common/report_boxes.h"

namespace zarv::tools {

using namespace zarv::platform;

using namespace zarv::engine;

// Only the part after the last '/' is printed, so "/opt/z/bin/prog" gives "prog: ...". It always
// returns 1.
int ReportOptionsError(const char* argv0, const std::string& error) {
  const char* slash = std::strrchr(argv0, '/');
  std::fprintf(stderr, "%s: %s\n", slash ? slash + 1 : argv0, error.c_str());
  return 1;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 so argv[0], the program path, is left out.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// Unlike IsHelpRequest, this scan does not stop at "--".
bool HasNoWindowSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-window") == 0) return true;
  return false;
}

TCommonOptions StartBatchMode(const std::vector<std::string>& args, TLogSink& sink) {
  TCommonOptions options = ParseCommonOptions(args);
  // A batch run allocates big buffers once and exits: keep freed memory and grow in big steps.
  ConfigureAllocatorForBatch();
  ApplyCommonOptions(options, sink);
  ShowReportsInBoxes(sink);
  // Null uninstalls any prompter, so CurrentPrompter falls back to the stderr one and every
  // question gets its safe answer.
  SetPrompter(nullptr);
  return options;
}

std::string CommonOptionsHelp() {
  return "Options every program takes:\n"
         "  --no-window             batch use: no window (no display needed); questions get\n"
         "                          their safe answer on stderr; exit status 0 on success,\n"
         "                          1 on any failure\n"
         "  --log FILE              write the engine log (why content failed to load) into FILE\n"
         "  -h, --help              show this text and exit\n";
}

bool IsHelpRequest(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Arguments after "--" are files, so "-- -h" is no help request, while "-h" anywhere before it
    // is.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args) {
  // Toolkit options that take a value, either as the next argument or joined with '='. For
  // example, {"-style", "fusion", "in.x"} leaves {"in.x"}.
  static const char* const kWithValue[] = {"-platform",
                                           "-platformpluginpath",
                                           "-platformtheme",
                                           "-plugin",
                                           "-qwindowgeometry",
                                           "-qwindowicon",
                                           "-qwindowtitle",
                                           "-display",
                                           "-style",
                                           "-stylesheet",
                                           "-geometry",
                                           "-session",
                                           "-title"};
  static const char* const kFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // From "--" on, everything, the "--" included, is kept unchanged.
      kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    bool taken = false;
    for (const char* option : kWithValue) {
      // A value option in last place has no value to take, so it is kept and left to the program's
      // own checks.
      if (arg == option && i + 1 < args.size()) {
        ++i;
        taken = true;
      } else if (arg.rfind(std::string(option) + "=", 0) == 0) {
        taken = true;
      }
      if (taken) break;
    }
    // Flags take no value and match only exactly.
    for (const char* flag : kFlags) taken = taken || arg == flag;
    if (!taken) kept.push_back(arg);
  }
  return kept;
}

std::string UnknownOptionProblem(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return "";
    // A lone "-" is one character long and passes as an argument.
    if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg;
  }
  return "";
}

std::string LogFileProblem(const std::string& logFile) {
  if (logFile.empty()) return "";
  // Append mode leaves an existing log untouched. If the file was missing, the probe creates it
  // and it stays.
  std::ofstream probe(logFile, std::ios::binary | std::ios::app);
  if (probe) return "";
  // errno is read right after the failure. A stream that failed without setting it gives the
  // message without a reason.
  const int error = errno;
  return "the log file \"" + logFile + "\" cannot be created" +
         (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

int ReportUsageProblem(const TProgramInfo& program, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.Name.c_str(),
               problem.c_str(), program.Name.c_str());
  return 1;
}

std::string CommandLineProblem(const TProgramInfo& program, const TCommonOptions& options) {
  // Parse errors come first, then the program's own checks, then the log file; only the first
  // problem found is returned.
  if (!options.Error.empty()) return options.Error;
  if (program.CheckArguments) {
    TCommonOptions own = options;
    // In window mode the toolkit options are removed first, so "-style fusion" is not an unknown
    // option. In batch mode they are passed on unchanged.
    if (!options.NoWindow) own.Rest = WithoutToolkitOptions(options.Rest);
    std::string problem = program.CheckArguments(own);
    if (!problem.empty()) return problem;
  }
  return LogFileProblem(options.LogFile);
}

std::vector<std::string> WindowLibraryCandidates(const std::string& programFile,
                                                 const std::string& programName) {
  // For example, "/opt/z/bin/prog" and "prog" give "/opt/z/bin/prog_window.so", then
  // "/opt/z/lib/zarv/prog_window.so". An empty programFile gives "prog_window.so" and
  // "lib/zarv/prog_window.so", relative to the working directory.
  const std::filesystem::path folder = std::filesystem::path(programFile).parent_path();
  const std::string file = programName + "_window.so";
  return {(folder / file).string(), (folder.parent_path() / "lib" / "zarv" / file).string()};
}

namespace {

// Opens the program's window library and hands it the command line; the library stays
// open until the program ends (its objects are destroyed at exit).
int RunWindowLibrary(const TProgramInfo& program, int argc, char** argv) {
  std::error_code ec;
  // On failure ec is set and an empty path is passed, making the candidates relative.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The reason printed when no candidate exists at all.
  std::string problem = "it is not installed beside the program";
  for (const std::string& candidate :
       WindowLibraryCandidates(ec ? std::string() : self.string(), program.Name)) {
    // A candidate that is missing, or whose existence cannot be checked, is skipped.
    if (!std::filesystem::exists(candidate, ec)) continue;
    // RTLD_NOW resolves every symbol at load, so a missing one fails here. RTLD_LOCAL keeps the
    // library's symbols out of the global lookup. The handle is never closed.
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* why = dlerror();
      problem = why ? why : candidate + " could not be opened";
      // The first candidate that exists but fails to open ends the search; later candidates are
      // not tried.
      break;
    }
    auto entry = reinterpret_cast<WindowEntry>(dlsym(library, WindowEntryName));
    if (entry == nullptr) {
      problem = candidate + " has no entry " + WindowEntryName;
      break;
    }
    // The entry's return value becomes the program's exit status.
    return entry(argc, argv);
  }
  std::fprintf(stderr,
               "%s: the window cannot be shown: its library %s_window.so cannot be opened (%s); "
               "--no-window runs need none.\n",
               program.Name.c_str(), program.Name.c_str(), problem.c_str());
  return 1;
}

}  // namespace

std::optional<int> AnswerHelpOrUsageProblem(const TProgramInfo& program,
                                            const std::vector<std::string>& args) {
  if (IsHelpRequest(args)) {
    // A help text that could not be written (a full disk, a closed pipe) is no success.
    std::fputs(program.Usage.c_str(), stdout);
    // fflush reports a failure of the final write, and ferror one already flagged during fputs;
    // either one means the help was not written.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "%s: the help text could not be written: %s\n", program.Name.c_str(),
                   std::strerror(errno));
      return 1;
    }
    return 0;
  }
  // The arguments are parsed here once more, independently of the batch start's own parse.
  const std::string problem = CommandLineProblem(program, ParseCommonOptions(args));
  if (!problem.empty()) return ReportUsageProblem(program, problem);
  return std::nullopt;
}

int RunProgram(int argc, char** argv, const TProgramInfo& program, const BatchMain& batch) {
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  // Help or a usage problem ends the run before any log sink, allocator setting or display check.
  if (const std::optional<int> status = AnswerHelpOrUsageProblem(program, args)) return *status;
  if (HasNoWindowSwitch(argc, argv)) {
    TLogSink sink;
    // The sink lives in this branch, so it stays installed for the whole batch call and ends with
    // it.
    ScopedLogSink installed(sink);
    TCommonOptions options = StartBatchMode(args, sink);
    if (!options.Error.empty()) return ReportOptionsError(argc > 0 ? argv[0] : "", options.Error);
    return batch(options);
  }
  // The display is checked before dlopen, so its absence is reported without loading the toolkit
  // library.
  if (!HasDisplayFor(args)) return ReportNoDisplay(program);
  return RunWindowLibrary(program, argc, argv);
}

bool HasDisplayFor(const std::vector<std::string>& args) {
  // A platform named on the command line or in the environment is the user's choice: the
  // toolkit takes it as it is (offscreen, vnc, ...).
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // Both "-platform NAME" and "-platform=NAME" count, but only before "--".
    if (arg == "-platform" || arg.rfind("-platform=", 0) == 0) return true;
  }
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

int ReportNoDisplay(const TProgramInfo& program) {
  std::fprintf(stderr, "%s: no display: set DISPLAY, or use --no-window for batch work\n",
               program.Name.c_str());
  return 1;
}

}  // namespace zarv::tools
