/*
 * A read-only log widget that stores Windows-1252 text in segments and draws only the lines
 * currently in view. Lines from AppendLine go into closed segments. A streamed text gets an open
 * segment instead: a producer thread appends its pieces to incoming_ under incomingLock_, and
 * every IntakeMilliseconds the intake_ timer moves them into that segment and indexes the
 * completed lines. Line(i) walks the segments in order, so lines appended during a stream are
 * numbered after the streamed ones. StopProducer and Clear abandon a stream, while
 * WaitUntilComplete joins the producer and takes in the rest of its text.
 */
#include "tools/xconv/log_view.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/fs/content_path.h"
#include "tools/common/namespaces.h"
#include "tools/common/qt_prompter.h"

namespace zarv::tools::xconv {

using namespace zarv::platform;

namespace {

// Every stored line ends with CR LF, so the gap between two line starts includes these two bytes,
// and Line removes them.
constexpr std::string_view CrLf = "\r\n";
constexpr int TextMargin = 2;
// How often text made on the producer's thread is taken in: often enough to look live,
// seldom enough to cost nothing.
constexpr int IntakeMilliseconds = 15;
// A positive niceness lowers the priority of the producer thread only, since setpriority is given
// that thread's id.
constexpr int ProducerNiceness = 10;

// What is drawn for a line: control characters would break it up.
QString DisplayText(std::string_view line) {
  // Control characters except tab become spaces, so a stray CR or LF cannot split a drawn line.
  QString text = FromWin1252(line);
  for (QChar& c : text)
    if (c.unicode() < 0x20 && c != '\t') c = ' ';
  return text;
}

}  // namespace

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  intake_.setInterval(IntakeMilliseconds);
  // The timer only runs between StartStreaming and FinishStream or StopProducer.
  connect(&intake_, &QTimer::timeout, this, [this] { TakeIncomingText(); });
}

TLogView::~TLogView() {
  StopProducer();
}

void TLogView::StopProducer() {
  intake_.stop();
  if (!producer_.joinable()) return;
  // Setting abandoned_ before joining makes the producer's next emit return false, so it can stop
  // early instead of finishing a huge text. Clearing incoming_ and producerDone_ afterwards keeps
  // leftovers out of a later stream.
  abandoned_ = true;
  producer_.join();
  std::lock_guard<std::mutex> lock(incomingLock_);
  incoming_.clear();
  producerDone_ = false;
}

void TLogView::Clear() {
  StopProducer();
  segments_.clear();
  lineCount_ = 0;
  longestLine_ = 0;
  UpdateScrollBars();
  viewport()->update();
}

void TLogView::AppendLine(std::string_view line) {
  // While the last segment is open, a new closed segment is started after it, so the appended line
  // stays after the streamed text.
  if (segments_.empty() || segments_.back().Open) segments_.emplace_back();
  Segment& segment = segments_.back();
  segment.Starts.push_back(segment.Text.size());
  segment.Text.append(line);
  segment.Text.append(CrLf);
  // In a closed segment LineInProgress marks the end of the text, so Line can find where the last
  // line ends.
  segment.LineInProgress = segment.Text.size();
  ++lineCount_;
  longestLine_ = std::max(longestLine_, line.size());
  UpdateScrollBars();
  viewport()->update();
}

void TLogView::StartStreaming(TextProducer producer) {
  // Finishing any earlier stream first keeps at most one segment open and one producer thread
  // running.
  WaitUntilComplete();
  segments_.emplace_back();
  segments_.back().Open = true;
  abandoned_ = false;
  producer_ = std::thread([this, producer = std::move(producer)] {
    // What the user waits for (the conversion, the window) goes first on a busy machine.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), ProducerNiceness);
    try {
      producer([this](std::string_view text) {
        // Returning false tells the producer that the text is no longer wanted.
        if (abandoned_) return false;
        std::lock_guard<std::mutex> lock(incomingLock_);
        incoming_.append(text);
        return true;
      });
    } catch (const std::exception&) {
      // Out of memory for a huge text: the log keeps what came, and says it stops there.
      std::lock_guard<std::mutex> lock(incomingLock_);
      incoming_.append("\r\n(the text is not complete: no memory for the rest)");
    }
    std::lock_guard<std::mutex> lock(incomingLock_);
    // producerDone_ is set under the lock after the last append, so an intake that sees it has
    // already received all the text.
    producerDone_ = true;
  });
  intake_.start();
}

void TLogView::WaitUntilComplete() {
  if (!producer_.joinable()) return;
  producer_.join();
  TakeIncomingText();
}

void TLogView::TakeIncomingText() {
  std::string text;
  bool done = false;
  {
    std::lock_guard<std::mutex> lock(incomingLock_);
    text.swap(incoming_);
    done = producerDone_;
  }
  // Only one segment can be open at a time, so the first open one found is the stream's target.
  auto open = std::find_if(segments_.begin(), segments_.end(), [](const Segment& s) { return s.Open; });
  if (open == segments_.end()) return;
  open->Text.append(text);
  IndexNewLines(*open);
  if (done) FinishStream();
  UpdateScrollBars();
  viewport()->update();
}

void TLogView::IndexNewLines(Segment& segment) {
  // Each CR LF found from LineInProgress onward completes one line. For "ab\r\nc" starting at 0,
  // one line of length 2 is indexed, LineInProgress becomes 4, and "c" waits for more text.
  for (size_t end = segment.Text.find(CrLf, segment.LineInProgress); end != std::string::npos;
       end = segment.Text.find(CrLf, segment.LineInProgress)) {
    segment.Starts.push_back(segment.LineInProgress);
    longestLine_ = std::max(longestLine_, end - segment.LineInProgress);
    segment.LineInProgress = end + CrLf.size();
    ++lineCount_;
  }
}

// The text after the last CR LF is the last line, even when empty.
void TLogView::FinishStream() {
  intake_.stop();
  if (producer_.joinable()) producer_.join();
  // No lock is needed here, because the producer thread has already been joined.
  producerDone_ = false;
  for (Segment& segment : segments_) {
    if (!segment.Open) continue;
    // The producer leaves its last line without CR LF, so appending one here closes it. "ab\r\nc"
    // gives the lines "ab" and "c", and an empty text gives one empty line.
    segment.Text.append(CrLf);
    IndexNewLines(segment);
    segment.Open = false;
  }
}

size_t TLogView::LineCount() const {
  return lineCount_;
}

std::string_view TLogView::Line(size_t index) const {
  for (const Segment& segment : segments_) {
    if (index < segment.Starts.size()) {
      const size_t start = segment.Starts[index];
      const size_t next =
          index + 1 < segment.Starts.size() ? segment.Starts[index + 1] : segment.LineInProgress;
      return std::string_view(segment.Text).substr(start, next - start - CrLf.size());
    }
    // The index is made relative to the next segment by subtracting this segment's line count.
    index -= segment.Starts.size();
  }
  // An index past the last line gives an empty view.
  return {};
}

QString TLogView::toPlainText() {
  WaitUntilComplete();
  std::string text;
  for (size_t i = 0; i < lineCount_; ++i) {
    if (i > 0) text += '\n';
    text.append(Line(i));
  }
  return FromWin1252(text);
}

void TLogView::setPlainText(const QString& text) {
  Clear();
  // The text is split on '\n' and each line is converted from UTF-8 to Windows-1252.
  for (const QString& line : text.split('\n')) AppendLine(Utf8ToWin1252(line.toStdString()));
}

int TLogView::LineHeight() const {
  return std::max(1, fontMetrics().lineSpacing());
}

int TLogView::PageLines() const {
  // For example, a viewport height of 202 and a line height of 20 give (202 - 2) / 20 = 10 lines,
  // and never fewer than 1.
  return std::max(1, (viewport()->height() - TextMargin) / LineHeight());
}

void TLogView::UpdateScrollBars() {
  const int pageLines = PageLines();
  const auto lines = static_cast<long long>(lineCount_);
  // The last line can be scrolled up to the bottom of the page: 100 lines on a page of 10 give the
  // range 0 to 90, clamped to fit an int.
  verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<long long>(lines - pageLines, 0, INT32_MAX)));
  verticalScrollBar()->setPageStep(pageLines);
  verticalScrollBar()->setSingleStep(1);
  // Text width is estimated as the longest line's byte count times the width of 'M'.
  const int charWidth = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
  const long long textWidth = static_cast<long long>(longestLine_) * charWidth + 2 * TextMargin;
  horizontalScrollBar()->setRange(
      0, static_cast<int>(std::clamp<long long>(textWidth - viewport()->width(), 0, INT32_MAX)));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(charWidth);
}

void TLogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::Text));
  const int lineHeight = LineHeight();
  const int ascent = fontMetrics().ascent();
  const int x = TextMargin - horizontalScrollBar()->value();
  const auto first = static_cast<size_t>(verticalScrollBar()->value());
  // One extra line is drawn so that a line only partly visible at the bottom is still shown.
  const size_t shown = static_cast<size_t>(PageLines()) + 1;
  for (size_t i = first; i < lineCount_ && i < first + shown; ++i) {
    const int y = TextMargin + static_cast<int>(i - first) * lineHeight + ascent;
    painter.drawText(x, y, DisplayText(Line(i)));
  }
}

void TLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// paintEvent reads the scroll bar values itself, so a repaint is all that scrolling needs.
void TLogView::scrollContentsBy(int, int) {
  viewport()->update();
}

void TLogView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* vertical = verticalScrollBar();
  // There is no selection, so both Copy and Select All put the whole text on the clipboard.
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
    QApplication::clipboard()->setText(toPlainText());
  } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
    vertical->triggerAction(QAbstractSlider::SliderToMinimum);
  } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
    vertical->triggerAction(QAbstractSlider::SliderToMaximum);
  } else if (event->key() == Qt::Key_PageDown) {
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  } else if (event->key() == Qt::Key_PageUp) {
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
  } else if (event->key() == Qt::Key_Down) {
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  } else if (event->key() == Qt::Key_Up) {
    vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
  } else if (event->key() == Qt::Key_Right) {
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  } else if (event->key() == Qt::Key_Left) {
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

// A log is read and passed on: the whole of it can be copied.
void TLogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // toPlainText waits for a running stream to finish, so the copy holds the complete text.
  menu.addAction("Copy All", this, [this] { QApplication::clipboard()->setText(toPlainText()); });
  menu.exec(event->globalPos());
}

}  // namespace zarv::tools::xconv
