// The converter's log: a read-only text box that keeps its text as Windows-1252 lines in one
// block and draws only the lines in view, so the details of a mesh of a million lines show
// as fast as a few. A long text (the details) can be made on a thread of its own while the
// window goes on converting; it fills in as it comes, and lines added meanwhile stay after it.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarv::tools::xconv {

class TLogView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Takes the next piece of a streamed text; false when the text is no longer wanted.
  using EmitText = std::function<bool(std::string_view text)>;
  // Makes a text of lines separated by CR LF (the last one without), piece by piece.
  using TextProducer = std::function<void(const EmitText& take)>;

  explicit TLogView(QWidget* parent = nullptr);
  ~TLogView() override;

  // Empties the log; a text still being made is abandoned.
  void Clear();
  // One line (Windows-1252), after everything the log holds or is still making.
  void AppendLine(std::string_view line);
  // Runs `producer` on a thread of its own; its lines come in as it makes them.
  void StartStreaming(TextProducer producer);
  bool Streaming() const { return producer_.joinable(); }
  // Waits for the text being made and takes all of it in.
  void WaitUntilComplete();

  // The lines taken in so far.
  size_t LineCount() const;
  std::string_view Line(size_t index) const;

  // The whole text, lines joined by '\n' (after WaitUntilComplete).
  QString toPlainText();
  void setPlainText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Lines with their CR LF, and where each complete one starts. A segment being streamed
  // into has a line in progress after the last CR LF.
  struct Segment {
    std::string Text;
    std::vector<size_t> Starts;
    size_t LineInProgress = 0;
    bool Open = false;
  };

  void TakeIncomingText();
  void IndexNewLines(Segment& segment);
  void FinishStream();
  void StopProducer();
  void UpdateScrollBars();
  int LineHeight() const;
  int PageLines() const;

  std::vector<Segment> segments_;
  size_t lineCount_ = 0;
  size_t longestLine_ = 0;

  std::thread producer_;
  std::mutex incomingLock_;
  std::string incoming_;       // made, not yet taken in (guarded by incomingLock_)
  bool producerDone_ = false;  // guarded by incomingLock_
  std::atomic<bool> abandoned_{false};
  QTimer intake_;
};

}  // namespace zarv::tools::xconv
