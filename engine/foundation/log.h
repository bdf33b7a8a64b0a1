// The engine's log sink: WriteLog with a level, LogD3DError for result codes, timing entries,
// and the reports meant for the user. The program creates a sink, installs it and decides
// where reports go (its listener); the engine itself never shows a window. Off until the
// program assigns a file and enables it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/foundation/report.h"

namespace zarv::engine {

// How serious a log line is. The numbers are the log's own: they index the prefix table.
enum class LogLevel : int {
  Silent = -1,
  Information = 0,
  Warning = 1,
  Error = 2,
  Fatal = 3,  // reported to the user as fatal; the program is expected to quit
};

// Level prefixes, 22 characters each; empty for a number outside Silent..Fatal.
std::string_view LogLevelPrefix(LogLevel level);

class TBenchEntry {
 public:
  std::string Text;
  uint32_t Time = 0;                  // microseconds since the time origin, low 32 bits
  std::unique_ptr<TBenchEntry> Next;  // the next, older entry
  uint8_t Level = 0;
  ~TBenchEntry();
};

// Where a report for the user goes; the program's choice (a box, stderr, a list in a test).
using TReportListener = std::function<void(const TReport& report)>;

class TLogSink {
 public:
  bool LogEnabled = false;
  std::string LogFileName;  // OS path of the log file; assigned by the program
  int32_t LogLineCounter = 0;
  bool FatalErrorOccurred = false;
  bool BenchmarkEnabled = false;
  int BenchmarkLevel = 0;
  std::unique_ptr<TBenchEntry> BenchList;  // newest first, set by AddBenchEntry
  int64_t BenchTimeOrigin = 0;
  int64_t BenchCounterFrequency = 1000000000;         // counts per second of the performance counter
  int64_t (*PerformanceCounterOverride)() = nullptr;  // a fixed clock (tests)
  // Nothing reaches the user while it is empty.
  TReportListener Listener;

  // Warning and above are written; Silent and Information write nothing. Fatal also sets
  // FatalErrorOccurred and reports the message to the user as fatal.
  void WriteLog(std::string_view message, LogLevel level);
  // Writes message + " - Direct9 Error: " + the result's name when result is not 0.
  void LogD3DError(int32_t result, std::string_view message, LogLevel level);
  // Hands the report to the listener; the log is not written.
  void Report(const TReport& report) const;
  void AddBenchEntry(std::string_view message, int level);
  // The performance counter, or the override when one is set.
  int64_t ReadPerformanceCounter() const;

 private:
  void AppendLogLine(std::string_view message, LogLevel level);
};

// The installed sink; the process's own, silent one until a program or test installs one.
TLogSink& CurrentLogSink();
// Installs `sink` (not owned; nullptr restores the process's own).
void InstallLogSink(TLogSink* sink);

// Installs a sink for the lifetime of a scope (a program run, a test), restoring the previous.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(TLogSink& sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  TLogSink* previous_;
};

// The same on the installed sink, for the engine code that has no sink at hand.
void WriteLog(std::string_view message, LogLevel level);
void LogD3DError(int32_t result, std::string_view message, LogLevel level);
void AddBenchEntry(std::string_view message, int level);
void ReportToUser(const TReport& report);

}  // namespace zarv::engine
