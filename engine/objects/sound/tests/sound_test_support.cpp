/*
 * Sets up and tears down the sound fixture. Each test gets a fresh settings record, a temporary
 * folder with a log file and a 440 Hz tone, and ticks and random draws routed to fixture fields.
 * The helpers read back buffers, device calls and logged warnings.
 */
#include "sound_test_support.h"

#include <unistd.h>

#include <fstream>

#include "platform/fs/content_path.h"

namespace zarv::engine {

void SoundPackTest::SetUp() {
  ResetSoundSettings();
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string folder =
      "zarv_sound_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name();
  // Parameterised test names contain '/', and '.' is replaced too, so the folder name stays one
  // plain path component.
  for (char& c : folder) {
    if (c == '/' || c == '.') c = '_';
  }
  root_ = std::filesystem::temp_directory_path() / folder;
  // Leftovers from an earlier run with the same process id and test are removed first.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  logPath_ = root_ / "log.txt";
  logSink_.LogFileName = logPath_.string();
  logSink_.LogEnabled = true;
  WriteFile("tone.wav", platform::PcmWaveFile(kToneFormat, platform::SineSamples(kToneFormat, 1000, 440)));

  TSoundSettings& settings = SoundSettings();
  settings.Ticks = [this] { return now_; };
  settings.Random = [this](int32_t n) {
    const int32_t k = std::uniform_int_distribution<int32_t>(0, n - 1)(random_);
    draws_.push_back(k);
    return k;
  };
}

void SoundPackTest::TearDown() {
  // The pack goes first, so that all its buffers are released before the count is checked.
  pack_.reset();
  EXPECT_EQ(content_.LoadedSoundCount, 0) << "every buffer is released with its pack";
  // The injected functions capture this fixture, so they are cleared before it is destroyed.
  ResetSoundSettings();
  std::filesystem::remove_all(root_);
}

void SoundPackTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(root_ / name, std::ios::binary);
  out << bytes;
}

TSoundPack& SoundPackTest::LoadPack(const std::string& text) {
  pack_ = std::make_unique<TSoundPack>(content_, &device_, slots_, world_);
  pack_->LoadSoundPackText(text, Path("sounds.cfg"), names_);
  return *pack_;
}

platform::RecordingSoundBuffer& SoundPackTest::Buffer() {
  auto* buffer = dynamic_cast<platform::RecordingSoundBuffer*>(Sound().Buffer.get());
  if (buffer == nullptr) throw std::runtime_error("the sound has no buffer");
  return *buffer;
}

std::vector<std::string> SoundPackTest::TakeCalls() {
  std::vector<std::string> calls = std::move(device_.Calls);
  // Clearing gives the moved-from vector a known empty state.
  device_.Calls.clear();
  return calls;
}

std::vector<std::string> SoundPackTest::LoggedWarnings() const {
  std::ifstream in(logPath_, std::ios::binary);
  std::vector<std::string> messages;
  const std::string prefix(LogLevelPrefix(LogLevel::Warning));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t at = line.find(prefix);
    // Lines without the warning prefix are kept with a leading '?', so that they still show up in
    // comparisons.
    messages.push_back(at == std::string::npos ? "?" + line : line.substr(at + prefix.size()));
  }
  return messages;
}

}  // namespace zarv::engine
