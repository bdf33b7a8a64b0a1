/*
 * Writes log lines to a file, passes fatal messages and reports to the program's listener, and
 * collects benchmark entries, all on whichever TLogSink is current. The free functions route to
 * CurrentLogSink. That is the sink set by InstallLogSink or ScopedLogSink, or else a
 * function-local static default. installedSink is a plain global pointer with no locking, and each
 * ScopedLogSink restores what it saw, so scoped sinks must end in reverse order of creation.
 */
#include "engine/foundation/log.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

#include "engine/foundation/namespaces.h"
#include "platform/gfx/math/d3d_result.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Indexed by level + 1, so Silent (-1) takes the first entry; the equal widths line the messages
// up.
constexpr std::string_view kPrefixes[] = {
    " -                    ",  // Silent
    " -       Information: ",  // Information
    " -     Warning:       ",  // Warning
    " -   Error:           ",  // Error
    " - Fatal Error:       ",  // Fatal
};

std::string TimeOfDayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::strftime(buffer, sizeof(buffer), "%H:%M:%S", &local);
  return buffer;
}

// A function-local static is built on first use, so the default sink does not depend on the
// construction order of globals.
TLogSink& ProcessSink() {
  static TLogSink sink;
  return sink;
}

TLogSink* installedSink = nullptr;

}  // namespace

std::string_view LogLevelPrefix(LogLevel level) {
  // Guards the table index: an integer cast to LogLevel outside -1..3 would read past kPrefixes.
  if (level < LogLevel::Silent || level > LogLevel::Fatal) return {};
  return kPrefixes[static_cast<int>(level) + 1];
}

void TLogSink::AppendLogLine(std::string_view message, LogLevel level) {
  // The file is opened, appended to and closed for each line, so every line is flushed on its own.
  // A file that cannot be opened drops the line without a trace.
  std::ofstream out(LogFileName, std::ios::binary | std::ios::app);
  if (!out) return;
  std::string line = std::to_string(LogLineCounter) + " " + TimeOfDayText() + " - ";
  line += LogLevelPrefix(level);
  line += message;
  line += "\r\n";
  out << line;
  out.flush();
  // The counter moves on only after a successful write, so a failed line does not use up a number.
  if (out) ++LogLineCounter;
}

void TLogSink::WriteLog(std::string_view message, LogLevel level) {
  // Silent and Information return here. A level above Fatal is clamped to Fatal for the prefix and
  // still takes the fatal path below.
  if (level < LogLevel::Warning) return;
  if (LogEnabled && !LogFileName.empty()) AppendLogLine(message, std::min(level, LogLevel::Fatal));
  if (level < LogLevel::Fatal) return;
  FatalErrorOccurred = true;
  Report({ReportTopic::Fatal, ReportSeverity::Fatal, "", 0, std::string(message)});
}

void TLogSink::LogD3DError(int32_t result, std::string_view message, LogLevel level) {
  // Only 0 counts as success; any other value, positive ones included, is logged.
  if (result == 0) return;
  WriteLog(std::string(message) + " - Direct9 Error: " + DXGetErrorString9A(result), level);
}

void TLogSink::Report(const TReport& report) const {
  if (Listener) Listener(report);
}

TBenchEntry::~TBenchEntry() {
  // Unlink iteratively so a long list cannot exhaust the stack.
  std::unique_ptr<TBenchEntry> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

int64_t TLogSink::ReadPerformanceCounter() const {
  if (PerformanceCounterOverride) return PerformanceCounterOverride();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TLogSink::AddBenchEntry(std::string_view message, int level) {
  if (!BenchmarkEnabled || BenchmarkLevel < level) return;
  auto entry = std::make_unique<TBenchEntry>();
  entry->Text = std::string(message);
  const int64_t reading = ReadPerformanceCounter();
  // The first entry's reading becomes the origin, so that entry gets time 0.
  if (BenchTimeOrigin == 0) BenchTimeOrigin = reading;
  const int64_t frequency = BenchCounterFrequency > 0 ? BenchCounterFrequency : 1;
  // (reading - origin) * 1000000 / frequency in 64 bits; the product is split to stay in range.
  const int64_t elapsed = reading - BenchTimeOrigin;
  // Dividing first keeps elapsed * 1000000 from overflowing on long runs. With frequency
  // 1000000000 and elapsed 2500000000: 2 * 1000000 + 500000000 * 1000000 / 1000000000 = 2500000
  // microseconds.
  const int64_t micros = (elapsed / frequency) * 1000000 + (elapsed % frequency) * 1000000 / frequency;
  // Only the low 32 bits are kept, so times wrap after 2^32 microseconds, about 71.6 minutes.
  entry->Time = static_cast<uint32_t>(static_cast<uint64_t>(micros));
  entry->Level = static_cast<uint8_t>(level);
  // Pushed at the head, so BenchList runs newest first.
  entry->Next = std::move(BenchList);
  BenchList = std::move(entry);
}

TLogSink& CurrentLogSink() {
  return installedSink ? *installedSink : ProcessSink();
}

void InstallLogSink(TLogSink* sink) {
  installedSink = sink;
}

// Remembers what was installed before, possibly nullptr, and puts it back on destruction.
ScopedLogSink::ScopedLogSink(TLogSink& sink) : previous_(installedSink) {
  installedSink = &sink;
}

ScopedLogSink::~ScopedLogSink() {
  installedSink = previous_;
}

void WriteLog(std::string_view message, LogLevel level) {
  CurrentLogSink().WriteLog(message, level);
}

void LogD3DError(int32_t result, std::string_view message, LogLevel level) {
  CurrentLogSink().LogD3DError(result, message, level);
}

void AddBenchEntry(std::string_view message, int level) {
  CurrentLogSink().AddBenchEntry(message, level);
}

void ReportToUser(const TReport& report) {
  CurrentLogSink().Report(report);
}

}  // namespace zarv::engine
