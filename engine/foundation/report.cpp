/*
 * Writes the reason to the log as an error, then returns the same report LoadFailure builds.
 */
#include "engine/foundation/report.h"

#include "engine/foundation/log.h"

namespace zarv::engine {

TReport LoggedLoadFailure(std::string_view file, int line, const std::string& reason) {
  WriteLog(reason, LogLevel::Error);
  return LoadFailure(file, line, reason);
}

}  // namespace zarv::engine
