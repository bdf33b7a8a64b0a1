#include "engine/splines/tests/spline_test_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/foundation/log.h"
#include "engine/render/d3d_init.h"
#include "engine/render/texture_manager.h"
#include "platform/fs/content_path.h"

namespace stdfs = std::filesystem;

namespace splinetest {

namespace {

void PutU16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

}  // namespace

std::string PixelsBmp(int width, int height, const std::vector<uint32_t>& rgb) {
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::string s = "BM";
  PutU32(s, 54 + imageBytes);
  PutU32(s, 0);
  PutU32(s, 54);
  PutU32(s, 40);
  PutU32(s, static_cast<uint32_t>(width));
  PutU32(s, static_cast<uint32_t>(height));
  PutU16(s, 1);
  PutU16(s, 24);
  for (uint32_t value : {0u, imageBytes, 2835u, 2835u, 0u, 0u}) PutU32(s, value);
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y * width + x)];
      row += static_cast<char>(c & 0xFF);
      row += static_cast<char>((c >> 8) & 0xFF);
      row += static_cast<char>((c >> 16) & 0xFF);
    }
    row.resize(rowBytes, '\0');
    s += row;
  }
  return s;
}

std::string ReadWholeFile(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TestDataPath(const std::string& name) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + name;
}

void SplineFolderTest::SetUp() {
  previous_ = stdfs::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  root_ = stdfs::temp_directory_path() / ("zarv_splines_" + std::to_string(::getpid()) + "_" + name);
  stdfs::remove_all(root_);
  stdfs::create_directories(root_);
  stdfs::current_path(root_);
  logPath_ = root_ / "log.txt";
  ResetLogState();
  LogFileName = logPath_.string();
  LogEnabled = true;
  scopedPrompter_ = std::make_unique<ScopedPrompter>(prompter_);
}

void SplineFolderTest::TearDown() {
  TextureManager.reset();
  if (D3DDevice) {
    D3DDevice->Release();
    D3DDevice = nullptr;
  }
  scopedPrompter_.reset();
  ResetLogState();
  stdfs::current_path(previous_);
  stdfs::remove_all(root_);
}

void SplineFolderTest::WriteFile(const std::string& contentPath, const std::string& bytes) {
  const std::string folder = ExtractFileDir(contentPath);
  if (!folder.empty()) {
    ASSERT_TRUE(CreateDirectories(folder));
  }
  ASSERT_TRUE(WriteFileBytes(contentPath, bytes));
}

std::vector<std::string> SplineFolderTest::LogMessages() const {
  std::vector<std::string> messages;
  std::ifstream in(logPath_, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "<n> <time> - <22-character level prefix><message>"
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos || line.size() < dash + 3 + 22) continue;
    messages.push_back(line.substr(dash + 3 + 22));
  }
  return messages;
}

void SplineFolderTest::CreateTextureManager() {
  TextureManager = std::make_unique<TTextureMan>();
}

void SplineFolderTest::CreateNullDevice() {
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 64;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  D3DDevice = new IDirect3DDevice9(nullptr, parameters, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   std::make_unique<NullRenderBackend>());
}

}  // namespace splinetest
