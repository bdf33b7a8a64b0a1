// Keeps the reports the engine sends to the user, in order, while it lives: it becomes the
// listener of a sink (the installed one unless told) and gives the sink its listener back
// at the end. The log of the sink is left as it is.
#pragma once

#include <utility>
#include <vector>

#include "engine/foundation/log.h"

namespace zarv::engine {

class RecordedReports {
 public:
  explicit RecordedReports(TLogSink& sink = CurrentLogSink())
      : sink_(sink), previous_(std::move(sink.Listener)) {
    sink_.Listener = [this](const TReport& report) { All.push_back(report); };
  }
  ~RecordedReports() { sink_.Listener = std::move(previous_); }
  RecordedReports(const RecordedReports&) = delete;
  RecordedReports& operator=(const RecordedReports&) = delete;

  std::vector<TReport> All;

 private:
  TLogSink& sink_;
  TReportListener previous_;
};

}  // namespace zarv::engine
