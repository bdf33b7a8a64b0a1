// Reports raised while a window draws a frame wait until the frame is drawn: a report's box
// is modal, and one opened in the middle of drawing would run the window's events inside
// the frame. Batch runs do not draw frames and keep printing at once.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/foundation/log.h"
#include "tools/common/namespaces.h"

namespace zarv::tools {

// Made when a frame begins. While it holds, it is the sink's listener and keeps every report
// in the order it came; End gives the sink its listener back and hands that listener the
// held reports, so they are shown in the same boxes and order as without the hold, and a
// fatal report ends the program after the frame.
class FrameReportHold {
 public:
  explicit FrameReportHold(engine::TLogSink& sink = engine::CurrentLogSink());
  // Ends the frame when End was not called (a frame left by an exception).
  ~FrameReportHold();
  FrameReportHold(const FrameReportHold&) = delete;
  FrameReportHold& operator=(const FrameReportHold&) = delete;

  // The frame has ended: shows what was held. Only the first call does anything.
  void End();
  size_t HeldCount() const { return held_.size(); }

 private:
  engine::TLogSink& sink_;
  engine::TReportListener listener_;  // the program's own, given back at the end
  std::vector<engine::TReport> held_;
  bool ended_ = false;
};

}  // namespace zarv::tools
