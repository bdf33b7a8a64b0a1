/*
 * Checks that MakeDetailText yields the detail text in pieces that join to DetailLines with CRLF
 * between lines, and that it stops once its callback returns false. It also tests TLogView: lines
 * appended while a StartStreaming producer runs land after the streamed text, Clear ends a running
 * producer, and the scroll ranges cover every line and the longest one.
 */
#include "tools/xconv/log_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <atomic>

#include "engine/foundation/strings.h"
#include "engine/meshformats/x_details.h"
#include "tools/common/namespaces.h"
#include "tools/xconv/tests/xconv_test_support.h"
#include "tools/xconv/xconv_session.h"

namespace zarv::tools::xconv {
using namespace zarv::platform;

using namespace zarv::engine;

namespace {

// CRLF goes only between lines, so {"a", "b"} gives "a\r\nb" with no break after the last.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

TEST(XConvDetails, TheTextMadeAPieceAtATimeIsTheDetailLines) {
  const std::string nested =
      "xof 0302txt 0032\nFrame Outer {\n FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
      " Frame Inner {\n  Mesh {\n   3;\n   0.0;0.0;0.0;,\n   1.0;0.0;0.0;,\n   0.0;0.0;1.0;;\n   1;\n"
      "   3;0,1,2;;\n  }\n }\n}\nFrame Second {\n}\n";
  XConvTempFolder folder;
  ASSERT_TRUE(WriteFileBytes(folder.Path("nested.x"), nested));
  for (const std::string& path : {XConvTestData("sign.x"), folder.Path("nested.x")}) {
    std::unique_ptr<TXFileData> root;
    ASSERT_TRUE(LoadXFile(path, root));
    std::string made;
    int pieces = 0;
    MakeDetailText(path, *root, [&](std::string_view piece) {
      made.append(piece);
      ++pieces;
      return true;
    });
    EXPECT_EQ(made, Joined(DetailLines(path, *root))) << path;
    EXPECT_GT(pieces, 3);
    // A reader that wants no more stops it at once.
    pieces = 0;
    // The first call leaves pieces at 1 and returns true; the second makes it 2 and returns false,
    // so a count of exactly 2 shows nothing is asked for after a refusal.
    MakeDetailText(path, *root, [&](std::string_view) { return ++pieces < 2; });
    EXPECT_EQ(pieces, 2);
  }
}

TEST(LogView, StreamedLinesComeBeforeTheLinesAddedMeanwhile) {
  TestApplication("zarv_xconv_tests");
  TLogView log;
  log.AppendLine("first");
  std::atomic<bool> go{false};
  // The producer spins until go is set, so AppendLine("after") below runs while the stream is
  // pending; were the producer run on this thread, the test would hang.
  log.StartStreaming([&](const TLogView::EmitText& take) {
    while (!go) std::this_thread::yield();
    take("a\r");
    // A CRLF split over two pieces still makes one break: the three pieces give the lines a, b, an
    // empty one and last.
    take("\nb\r\n");
    take("\r\nlast");
  });
  log.AppendLine("after");
  EXPECT_TRUE(log.Streaming());
  EXPECT_EQ(log.LineCount(), 2u);
  go = true;
  EXPECT_EQ(log.toPlainText(), "first\na\nb\n\nlast\nafter");
  EXPECT_FALSE(log.Streaming());
  ASSERT_EQ(log.LineCount(), 6u);
  EXPECT_EQ(log.Line(4), "last");
  // Line counts from zero, so 6 is one past "after" and reads as empty.
  EXPECT_EQ(log.Line(6), "");
}

TEST(LogView, ClearAbandonsATextBeingMade) {
  TestApplication("zarv_xconv_tests");
  TLogView log;
  std::atomic<int> pieces{0};
  log.StartStreaming([&](const TLogView::EmitText& take) {
    while (take("line\r\n")) ++pieces;
  });
  while (pieces < 10) std::this_thread::yield();
  log.Clear();
  EXPECT_FALSE(log.Streaming());
  EXPECT_EQ(log.LineCount(), 0u);
  log.setPlainText("Memo1\n\xc3\xa4");
  EXPECT_EQ(log.toPlainText(), "Memo1\n\xc3\xa4");
  EXPECT_EQ(log.Line(1), "\xe4");  // kept as Windows-1252
}

TEST(LogView, ScrollsOverEveryLineAndTheLongestOne) {
  TestApplication("zarv_xconv_tests");
  TLogView log;
  log.resize(200, 100);
  log.show();
  for (int i = 0; i < 1000; ++i) log.AppendLine(i == 500 ? std::string(300, 'x') : std::to_string(i));
  EXPECT_GT(log.verticalScrollBar()->maximum(), 900);
  EXPECT_LT(log.verticalScrollBar()->maximum(), 1000);
  EXPECT_GT(log.horizontalScrollBar()->maximum(), 300);
  log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
  log.repaint();  // draws only the lines in view
}

}  // namespace
}  // namespace zarv::tools::xconv
