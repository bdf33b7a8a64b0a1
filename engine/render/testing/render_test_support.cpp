/*
 * Builds the pieces the render tests share. BMP files are assembled in memory. A fixture moves the
 * working folder into a fresh temporary folder, captures the log into a file and keeps the user
 * reports. Test devices draw on a null or a recording backend. SetUp must run before WriteFile,
 * LogMessages or the device helpers, since they rely on the working folder, the log path and
 * context_. TearDown releases the device, uninstalls the log sink and removes the folder.
 */
#include "engine/render/testing/render_test_support.h"

#include <unistd.h>

#include <fstream>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/d3d_init.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace stdfs = std::filesystem;

namespace rendertest {

namespace {

// Writes the low 16 bits of v little-endian, low byte first. PutU32 builds on it, so 54 becomes
// the bytes 0x36 0x00 0x00 0x00.
void PutU16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

}  // namespace

std::string PixelsBmp(int width, int height, const std::vector<uint32_t>& argb) {
  // Each 24-bit row is padded to a multiple of 4 bytes. Width 2 gives 6 bytes, rounded up to 8, so
  // a 2 x 2 image has 16 image bytes and the file has 70.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::string s = "BM";
  // Next come the file size, a reserved zero and the offset 54 to the pixels. The 54 is the
  // 14-byte file header plus the 40-byte info header that follows.
  PutU32(s, 54 + imageBytes);
  PutU32(s, 0);
  PutU32(s, 54);
  PutU32(s, 40);
  PutU32(s, static_cast<uint32_t>(width));
  // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
  // the last row.
  PutU32(s, static_cast<uint32_t>(height));
  PutU16(s, 1);
  PutU16(s, 24);
  PutU32(s, 0);
  PutU32(s, imageBytes);
  // Resolution in pixels per metre, then no palette entries and no important colours.
  PutU32(s, 2835);
  PutU32(s, 2835);
  PutU32(s, 0);
  PutU32(s, 0);
  for (int y = height - 1; y >= 0; --y) {  // bottom row first
    std::string row;
    for (int x = 0; x < width; ++x) {
      // argb must hold width * height values. Each is written as blue, green, red, and its alpha
      // byte is dropped.
      const uint32_t c = argb[static_cast<size_t>(y * width + x)];
      row += static_cast<char>(c & 0xFF);
      row += static_cast<char>((c >> 8) & 0xFF);
      row += static_cast<char>((c >> 16) & 0xFF);
    }
    row.resize(rowBytes, '\0');
    s += row;
  }
  return s;
}

std::string SolidBmp(int width, int height, uint32_t rgb) {
  // The alpha set here is dropped again by PixelsBmp. It only makes the value a full 0xAARRGGBB.
  return PixelsBmp(width, height,
                   std::vector<uint32_t>(static_cast<size_t>(width * height), 0xFF000000u | rgb));
}

void ContentFolderTest::SetUp() {
  previous_ = stdfs::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite and test name, together with the process id, keep the folders of different tests and
  // parallel runs apart. Without the replacement, the '/' in parameterised names would add folder
  // levels.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  root_ = stdfs::temp_directory_path() / ("zarv_render_" + std::to_string(::getpid()) + "_" + name);
  // Clears whatever an earlier run with the same name left behind.
  stdfs::remove_all(root_);
  stdfs::create_directories(root_);
  // From here on, relative paths such as those WriteFile writes resolve inside root_.
  stdfs::current_path(root_);
  logPath_ = root_ / "log.txt";
  logSink_.LogFileName = logPath_.string();
  logSink_.LogEnabled = true;
  logSink_.Listener = [this](const TReport& report) { reports_.push_back(report); };
  // Installed last, once the sink has its file and its listener.
  installedLog_ = std::make_unique<ScopedLogSink>(logSink_);
}

void ContentFolderTest::TearDown() {
  IDirect3D9* noDirect3D = nullptr;  // the test devices are made without one
  ReleaseDirect3D(context_, noDirect3D);
  installedLog_.reset();
  // The working folder is restored before root_ is removed, so the folder removed is not the
  // current one.
  stdfs::current_path(previous_);
  stdfs::remove_all(root_);
}

void ContentFolderTest::WriteFile(const std::string& contentPath, const std::string& bytes) {
  const std::string folder = ExtractFileDir(contentPath);
  if (!folder.empty()) {
    ASSERT_TRUE(CreateDirectories(folder));
  }
  ASSERT_TRUE(WriteFileBytes(contentPath, bytes));
}

std::vector<std::string> ContentFolderTest::LogMessages() const {
  std::vector<std::string> messages;
  std::ifstream in(logPath_, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "<n> <time> - <22-character prefix><message>"
    const size_t dash = line.find(" - ");
    // Lines without " - ", or too short to hold the prefix, are dropped rather than kept.
    if (dash == std::string::npos || line.size() < dash + 3 + 22) continue;
    messages.push_back(line.substr(dash + 3 + 22));
  }
  return messages;
}

HRESULT RecordingBackend::DrawTriangles(const DeviceState& state, const TriangleBatch& batch) {
  // Copies the indices out of the batch so the test can inspect them after the call. Nothing is
  // drawn.
  Draws.push_back(Draw{state, std::vector<uint16_t>(batch.Indices, batch.Indices + batch.IndexCount),
                       batch.VertexStride});
  return D3D_OK;
}

IDirect3DDevice9* NewTestDevice(std::unique_ptr<RenderBackend> backend, UINT width, UINT height) {
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  // The device has no Direct3D parent and takes over the backend. It is windowed, with a D24S8
  // depth-stencil buffer.
  return new IDirect3DDevice9(nullptr, parameters, D3DCREATE_HARDWARE_VERTEXPROCESSING, std::move(backend));
}

namespace {

IDirect3DDevice9* DeviceOn(std::unique_ptr<RenderBackend> backend) {
  return NewTestDevice(std::move(backend), 64, 64);
}

}  // namespace

void ContentFolderTest::CreateNullDevice() {
  context_.D3DDevice = DeviceOn(std::make_unique<NullRenderBackend>());
}

RecordingBackend* ContentFolderTest::CreateRecordingDevice() {
  auto backend = std::make_unique<RecordingBackend>();
  // The raw pointer is taken before the move. It stays usable while context_'s device lives, which
  // is until TearDown.
  RecordingBackend* recording = backend.get();
  context_.D3DDevice = DeviceOn(std::move(backend));
  return recording;
}

}  // namespace rendertest

}  // namespace zarv::engine
