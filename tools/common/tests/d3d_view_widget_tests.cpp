// The drawing panel under a real display. The test program's application may run on
// the offscreen platform, which has no OpenGL; the drawing test then runs itself again
// in a child process on the X display.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "engine/foundation/log.h"
#include "platform/gfx/device/d3d9_device.h"
#include "platform/ui/testing/scripted_prompter.h"
#include "tools/common/d3d_view_widget.h"
#include "tools/common/namespaces.h"
#include "tools/common/report_boxes.h"
#include "tools/common/test_application.h"
#include "tools/common/test_on_display.h"

namespace zarv::tools {

using namespace zarv::platform;

namespace {

// Runs the named D3DViewWidget test in a child on xcb unless this process is already there. A
// false result means the child has run it, so this process must stop.
bool RunHereOrInChild(const char* testName) {
  return RunOnDisplayHereOrInChild("zarv_tools_common_tests", "D3DViewWidget", testName);
}

QRgb PixelAt(const QImage& image, int x, int y) {
  // Masks off the top byte so that only the RGB part is compared, for example 0xFFFF0000 becomes
  // 0xFF0000.
  return image.pixel(x, y) & 0xFFFFFF;
}

TEST(D3DViewWidget, DrawsFramesWhileIdleAndScalesTheBackBuffer) {
  // The child needs an X display. Without DISPLAY the test is skipped before any child is started.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!RunHereOrInChild("DrawsFramesWhileIdleAndScalesTheBackBuffer")) return;

  auto* widget = new D3DViewWidget();
  widget->resize(64, 48);
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  // A device is made from widget->Handle() only after the widget reports it is valid.
  ASSERT_TRUE(WaitFor([&] { return widget->isValid(); }));

  IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 48;
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, widget->Handle(),
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
  HRESULT lastPresent = D3D_OK;
  // The frame clears everything to blue and then paints x 0 to 32 red. With a 64-wide buffer, x=16
  // is red and x=48 is blue, both on row 24, the middle of 48.
  widget->SetRenderFrame([&] {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    const D3DRECT left{0, 0, 32, 48};
    device->Clear(1, &left, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
    device->EndScene();
    // The last Present result is kept so it can be checked after the frames.
    lastPresent = device->Present(nullptr, nullptr, nullptr, nullptr);
  });
  // The idle loop keeps drawing without being asked.
  ASSERT_TRUE(WaitFor([&] { return widget->FramesRendered() >= 3; }));
  EXPECT_EQ(lastPresent, D3D_OK);
  QImage frame = widget->grabFramebuffer();
  EXPECT_EQ(PixelAt(frame, 16, 24), 0xFF0000u);
  EXPECT_EQ(PixelAt(frame, 48, 24), 0x0000FFu);

  // A larger panel keeps the first back-buffer size; Present scales it.
  widget->resize(128, 96);
  const uint64_t before = widget->FramesRendered();
  ASSERT_TRUE(WaitFor([&] { return widget->FramesRendered() >= before + 3; }));
  frame = widget->grabFramebuffer();
  // The grabbed frame is in device pixels, so its width is 128 times the pixel ratio.
  ASSERT_EQ(frame.width(), 128 * static_cast<int>(widget->devicePixelRatioF()));
  EXPECT_EQ(device->PresentParameters().BackBufferWidth, 64u);
  // Scaled from 64 to 128, the red half covers x 0 to 64, so x=40 is red and x=100 is blue.
  EXPECT_EQ(PixelAt(frame, 40, 48), 0xFF0000u);
  EXPECT_EQ(PixelAt(frame, 100, 48), 0x0000FFu);

  // Without its panel the device counts as lost; frames fail quietly.
  widget->SetRenderFrame(nullptr);
  delete widget;
  // Scenes still begin and end successfully without the panel. Only Present reports the lost
  // device.
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  device->Release();
  direct3D->Release();
}

TEST(D3DViewWidget, WithoutContinuousFramesDrawsOnlyWhenAsked) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!RunHereOrInChild("WithoutContinuousFramesDrawsOnlyWhenAsked")) return;

  auto* widget = new D3DViewWidget();
  widget->resize(32, 32);
  // With the idle loop off, frames come only from showing the widget or from RequestFrame.
  widget->SetContinuousFrames(false);
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  widget->SetRenderFrame([] {});
  ASSERT_TRUE(WaitFor([&] { return widget->FramesRendered() >= 1; }));
  // The first round lets any queued frames land, and the second must add none, which shows there
  // is no idle drawing.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  const uint64_t settled = widget->FramesRendered();
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(widget->FramesRendered(), settled);
  widget->RequestFrame();
  EXPECT_TRUE(WaitFor([&] { return widget->FramesRendered() > settled; }));
  widget->SetRenderFrame(nullptr);
  delete widget;
}

TEST(D3DViewWidget, AReportRaisedWhileAFrameIsDrawnIsShownWhenTheFrameHasEnded) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!RunHereOrInChild("AReportRaisedWhileAFrameIsDrawnIsShownWhenTheFrameHasEnded")) return;

  // The scripted prompter records boxes instead of showing them, and reports reach it through the
  // sink set to show boxes.
  ScriptedPrompter prompter;
  ScopedPrompter scope(prompter);
  engine::TLogSink sink;
  engine::ScopedLogSink installed(sink);
  ShowReportsInBoxes(sink);
  auto* widget = new D3DViewWidget();
  widget->resize(32, 32);
  widget->SetContinuousFrames(false);
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  // It starts at 1, so a frame that never ran cannot pass the check for 0.
  size_t shownDuringFrame = 1;
  bool reported = false;
  widget->SetRenderFrame([&] {
    // Only the first frame reports, so later frames add no boxes.
    if (reported) return;
    reported = true;
    engine::ReportToUser({engine::ReportTopic::Message, engine::ReportSeverity::Error, "", 0, "first"});
    engine::ReportToUser({engine::ReportTopic::Message, engine::ReportSeverity::Error, "", 0, "second"});
    // This counts the boxes recorded while the frame is still running. The widget holds reports
    // until the frame ends, so the count is expected to be 0.
    shownDuringFrame = prompter.Messages.size();
  });
  ASSERT_TRUE(WaitFor([&] { return widget->FramesRendered() >= 1; }));
  EXPECT_EQ(shownDuringFrame, 0u);
  ASSERT_EQ(prompter.Messages.size(), 2u);
  EXPECT_EQ(prompter.Messages[0].Text, "first");
  EXPECT_EQ(prompter.Messages[1].Text, "second");
  // Outside a frame a report is shown at once.
  engine::ReportToUser({engine::ReportTopic::Message, engine::ReportSeverity::Error, "", 0, "idle"});
  // With no frame running there is no hold, so the box is recorded during the ReportToUser call
  // itself.
  ASSERT_EQ(prompter.Messages.size(), 3u);
  widget->SetRenderFrame(nullptr);
  delete widget;
}

}  // namespace

}  // namespace zarv::tools
