// The engine's log: WriteLog with a level, LogD3DError for result codes, timing entries.
// Off until a host assigns a file and enables it; the fatal level always reaches the user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zarv::engine {

extern bool LogEnabled;
extern std::string LogFileName;  // OS path of the log file; assigned by the host
extern int32_t LogLineCounter;
extern bool FatalErrorOccurred;
extern bool BenchmarkEnabled;
extern int BenchmarkLevel;

// How serious a log line is. The numbers are the log's own: they index the prefix table.
enum class LogLevel : int {
  Silent = -1,
  Information = 0,
  Warning = 1,
  Error = 2,
  Fatal = 3,  // message box, then the program is asked to quit
};

// Level prefixes, 22 characters each; empty for a number outside Silent..Fatal.
std::string_view LogLevelPrefix(LogLevel level);

// Warning and above are written; Silent and Information write nothing.
void WriteLog(std::string_view message, LogLevel level);
// Writes message + " - Direct9 Error: " + the result's name when result is not 0.
void LogD3DError(int32_t result, std::string_view message, LogLevel level);

class TBenchEntry {
 public:
  std::string Text;
  uint32_t Time = 0;                  // microseconds since the time origin, low 32 bits
  std::unique_ptr<TBenchEntry> Next;  // the next, older entry
  uint8_t Level = 0;
  ~TBenchEntry();
};

// Newest first. Set by AddBenchEntry.
extern std::unique_ptr<TBenchEntry> BenchList;
extern int64_t BenchTimeOrigin;
extern int64_t BenchCounterFrequency;  // counts per second of the performance counter
void AddBenchEntry(std::string_view message, int level);
// The performance counter (host-provided in tests through the override below).
int64_t ReadPerformanceCounter();
extern int64_t (*PerformanceCounterOverride)();

// Resets every log and timing state to its start value (tests).
void ResetLogState();

}  // namespace zarv::engine
