#include "tools/common/frame_reports.h"

#include <utility>

namespace zarv::tools {

using namespace zarv::engine;

FrameReportHold::FrameReportHold(TLogSink& sink) : sink_(sink), listener_(std::move(sink.Listener)) {
  sink_.Listener = [this](const TReport& report) { held_.push_back(report); };
}

FrameReportHold::~FrameReportHold() {
  try {
    End();
  } catch (...) {
    // A listener that fails must not leave a destructor; the listener is given back first.
  }
}

void FrameReportHold::End() {
  if (ended_) return;
  ended_ = true;
  sink_.Listener = std::move(listener_);
  // Taken out first: a box's own events may draw another frame, which holds its own.
  const std::vector<TReport> held = std::move(held_);
  held_.clear();
  for (const TReport& report : held) sink_.Report(report);
}

}  // namespace zarv::tools
