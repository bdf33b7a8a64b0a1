// Shared pieces of the render tests: a temporary content folder that becomes the working
// folder, a render context whose device draws on the null backend, the log captured into
// a file and the reports meant for the user kept in a list, and small image files written
// by the tests themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/render/render_context.h"
#include "platform/gfx/device/d3d9_device.h"

namespace zarv::engine {

namespace rendertest {

// A 24-bit BMP of width x height pixels of one colour (0xRRGGBB).
std::string SolidBmp(int width, int height, uint32_t rgb);
// A BMP whose pixels are given row by row, top row first, as 0xAARRGGBB.
std::string PixelsBmp(int width, int height, const std::vector<uint32_t>& argb);

// Keeps what each draw call saw: the device state and the triangles' indices.
class RecordingBackend : public platform::NullRenderBackend {
 public:
  struct Draw {
    platform::DeviceState State;
    std::vector<uint16_t> Indices;
    platform::UINT VertexStride = 0;
  };
  platform::HRESULT DrawTriangles(const platform::DeviceState& state,
                                  const platform::TriangleBatch& batch) override;
  std::vector<Draw> Draws;
};

// A device of width x height pixels drawing on `backend`, for a test's render context.
platform::IDirect3DDevice9* NewTestDevice(std::unique_ptr<platform::RenderBackend> backend,
                                          platform::UINT width, platform::UINT height);

// A fresh folder under the temporary directory, made the working folder for the test.
class ContentFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file given as a content path (backslashes), creating its folders.
  void WriteFile(const std::string& contentPath, const std::string& bytes);
  // The log lines written since SetUp (the message part of each line).
  std::vector<std::string> LogMessages() const;
  // Gives the test's context a device on the null backend (released in TearDown).
  void CreateNullDevice();
  // The same on a recording backend, which is returned (owned by the device).
  RecordingBackend* CreateRecordingDevice();

  // The test's context: no device until one is created, no managers until the test makes them.
  TRenderContext context_;
  std::filesystem::path root_;
  std::filesystem::path previous_;
  std::filesystem::path logPath_;
  std::vector<TReport> reports_;  // what the engine reported for the user, in order
  TLogSink logSink_;
  std::unique_ptr<ScopedLogSink> installedLog_;
};

}  // namespace rendertest

}  // namespace zarv::engine
