#include "engine/foundation/log.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

#include "engine/foundation/namespaces.h"
#include "platform/gfx/math/d3d_result.h"
#include "platform/ui/prompt.h"

namespace zarv::engine {

bool LogEnabled = false;
std::string LogFileName;
int32_t LogLineCounter = 0;
bool FatalErrorOccurred = false;
bool BenchmarkEnabled = false;
int BenchmarkLevel = 0;
std::unique_ptr<TBenchEntry> BenchList;
int64_t BenchTimeOrigin = 0;
int64_t BenchCounterFrequency = 1000000000;
int64_t (*PerformanceCounterOverride)() = nullptr;

namespace {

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

void AppendLogLine(std::string_view message, LogLevel level) {
  std::ofstream out(LogFileName, std::ios::binary | std::ios::app);
  if (!out) return;
  std::string line = std::to_string(LogLineCounter) + " " + TimeOfDayText() + " - ";
  line += LogLevelPrefix(level);
  line += message;
  line += "\r\n";
  out << line;
  out.flush();
  if (out) ++LogLineCounter;
}

void ReportFatal(std::string_view message) {
  FatalErrorOccurred = true;
  ShowMessageBox(PromptIcon::Error, "Error",
                 "Fatal Error occoured! ZARV will be closed.\r\n" + std::string(message),
                 PromptButtons::Abort);
  CurrentPrompter().RequestQuit();
}

}  // namespace

std::string_view LogLevelPrefix(LogLevel level) {
  if (level < LogLevel::Silent || level > LogLevel::Fatal) return {};
  return kPrefixes[static_cast<int>(level) + 1];
}

void WriteLog(std::string_view message, LogLevel level) {
  if (level < LogLevel::Warning) return;
  if (LogEnabled && !LogFileName.empty()) AppendLogLine(message, std::min(level, LogLevel::Fatal));
  if (level == LogLevel::Fatal) ReportFatal(message);
}

void LogD3DError(int32_t result, std::string_view message, LogLevel level) {
  if (result == 0) return;
  WriteLog(std::string(message) + " - Direct9 Error: " + DXGetErrorString9A(result), level);
}

TBenchEntry::~TBenchEntry() {
  // Unlink iteratively so a long list cannot exhaust the stack.
  std::unique_ptr<TBenchEntry> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

int64_t ReadPerformanceCounter() {
  if (PerformanceCounterOverride) return PerformanceCounterOverride();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void AddBenchEntry(std::string_view message, int level) {
  if (!BenchmarkEnabled || BenchmarkLevel < level) return;
  auto entry = std::make_unique<TBenchEntry>();
  entry->Text = std::string(message);
  const int64_t reading = ReadPerformanceCounter();
  if (BenchTimeOrigin == 0) BenchTimeOrigin = reading;
  const int64_t frequency = BenchCounterFrequency > 0 ? BenchCounterFrequency : 1;
  // (reading - origin) * 1000000 / frequency in 64 bits; the product is split to stay in range.
  const int64_t elapsed = reading - BenchTimeOrigin;
  const int64_t micros = (elapsed / frequency) * 1000000 + (elapsed % frequency) * 1000000 / frequency;
  entry->Time = static_cast<uint32_t>(static_cast<uint64_t>(micros));
  entry->Level = static_cast<uint8_t>(level);
  entry->Next = std::move(BenchList);
  BenchList = std::move(entry);
}

void ResetLogState() {
  LogEnabled = false;
  LogFileName.clear();
  LogLineCounter = 0;
  FatalErrorOccurred = false;
  BenchmarkEnabled = false;
  BenchmarkLevel = 0;
  BenchList.reset();
  BenchTimeOrigin = 0;
  BenchCounterFrequency = 1000000000;
  PerformanceCounterOverride = nullptr;
}

}  // namespace zarv::engine
