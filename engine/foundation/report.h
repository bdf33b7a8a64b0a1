// What went wrong, said once: the file, the line, the reason and how serious it is. Loaders
// and writers return it (TResult); what must reach the user goes to the log sink, and the
// program decides whether it becomes a log line, a message box or a line on stderr.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zarv::engine {

enum class ReportSeverity { Information, Warning, Error, Fatal };

// What a report is about. The program shows each kind the way its users know it (caption,
// icon, buttons); the engine only names it.
enum class ReportTopic {
  Message,          // a plain note for the user
  Z3dRead,          // a z3d file could not be read
  Z3dWrite,         // a z3d file could not be created
  ObjectSave,       // a scenery object could not be saved
  Script,           // the script compiler or the constant loader stopped
  ScriptStackDump,  // the script asked to see its value stack
  StreetCompile,    // the street compiler stopped
  Fatal,            // the program cannot go on and is asked to quit
};

struct TReport {
  ReportTopic Topic = ReportTopic::Message;
  ReportSeverity Severity = ReportSeverity::Error;
  std::string File;    // as the system spells it; empty when the report is about no file
  int Line = 0;        // 1-based; 0 when there is none
  std::string Reason;  // the words the user reads (Windows-1252)
};

// A value or the report of why there is none.
template <typename T>
class TResult {
 public:
  TResult(T value) : value_(std::move(value)) {}
  TResult(TReport report) : report_(std::move(report)) {}

  bool Ok() const { return !report_.has_value(); }
  explicit operator bool() const { return Ok(); }

  // Only when Ok().
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  // Only when !Ok().
  const TReport& Report() const { return *report_; }

 private:
  std::optional<T> value_;
  std::optional<TReport> report_;
};

// Success, or the report of a failure, for work that yields nothing but its effect.
template <>
class TResult<void> {
 public:
  TResult() = default;
  TResult(TReport report) : report_(std::move(report)) {}

  bool Ok() const { return !report_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Only when !Ok().
  const TReport& Report() const { return *report_; }

 private:
  std::optional<TReport> report_;
};

using TStatus = TResult<void>;

// A content file that could not be loaded: `reason` is the text of the loader's log line,
// `line` the line of `file` it names (0 when none).
inline TReport LoadFailure(std::string_view file, int line, std::string reason) {
  return TReport{ReportTopic::Message, ReportSeverity::Error, std::string(file), line, std::move(reason)};
}
// The same, after writing `reason` to the log as an error: the loaders' log line and their
// report say the same.
TReport LoggedLoadFailure(std::string_view file, int line, const std::string& reason);

}  // namespace zarv::engine
