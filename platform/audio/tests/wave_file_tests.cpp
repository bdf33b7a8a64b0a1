/*
 * Tests ReadWave in two ways. Good files are built in memory with the wave builder in every
 * supported channel and bit-depth combination, in both header styles and with unusual chunk
 * layouts. Broken files are loaded from fixtures, and the exact error line for each is compared. A
 * final test feeds every prefix of a good file to check that a cut file never yields samples
 * outside the input.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/testing/wave_builder.h"
#include "platform/audio/wave_file.h"

namespace zarv::platform {
namespace {

std::string ReadFixture(const std::string& name) {
  // ZARV_TESTDATA_DIR must be defined by the build. A missing fixture is reported with its name,
  // and an empty string is returned in its place.
  std::ifstream in(std::string(ZARV_TESTDATA_DIR) + "/wave/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct GoodCase {
  const char* Name;
  WaveFormat Format;
};

class WaveReaderGoodFormats : public testing::TestWithParam<GoodCase> {};

TEST_P(WaveReaderGoodFormats, GivesFormatAndSamplesOfPlainAndExtensibleHeaders) {
  const WaveFormat format = GetParam().Format;
  const std::string samples = SineSamples(format, 100, 440);
  // Each format is checked twice: once with the 16-byte plain header and once with the 40-byte
  // extensible one.
  for (const std::string& file :
       {PcmWaveFile(format, samples),
        RiffWave(WaveChunk("fmt ", ExtensibleFormatBody(format)) + WaveChunk("data", samples))}) {
    WaveData wave;
    std::string error;
    ASSERT_TRUE(ReadWave(file, wave, error)) << error;
    EXPECT_EQ(wave.Format.Channels, format.Channels);
    EXPECT_EQ(wave.Format.BitsPerSample, format.BitsPerSample);
    EXPECT_EQ(wave.Format.SamplesPerSecond, format.SamplesPerSecond);
    // Byte equality with the 100 generated frames shows that Samples is exactly the "data" body,
    // with nothing added or cut.
    EXPECT_EQ(wave.Samples, samples);
  }
}

INSTANTIATE_TEST_SUITE_P(PcmFormats, WaveReaderGoodFormats,
                         testing::Values(GoodCase{"Mono8", {1, 8000, 8}}, GoodCase{"Mono16", {1, 22050, 16}},
                                         GoodCase{"Stereo8", {2, 11025, 8}},
                                         GoodCase{"Stereo16", {2, 44100, 16}}),
                         [](const testing::TestParamInfo<GoodCase>& info) { return info.param.Name; });

TEST(WaveReader, SkipsOtherChunksWithTheirPadByteAndTakesDataBeforeFormat) {
  const WaveFormat format{1, 8000, 8};
  // 7 mono 8-bit frames make 7 bytes, so WaveChunk adds a pad byte the reader must step over.
  const std::string samples = SineSamples(format, 7, 440);  // odd size: padded
  // "INFOabc" and "x" are odd-sized too. The "data" chunk comes before "fmt ", which works because
  // FindChunk searches from the start of the area for each id.
  const std::string file = RiffWave(WaveChunk("LIST", "INFOabc") + WaveChunk("data", samples) +
                                    WaveChunk("cue ", "x") + WaveChunk("fmt ", PcmFormatBody(format)));
  WaveData wave;
  std::string error;
  ASSERT_TRUE(ReadWave(file, wave, error)) << error;
  EXPECT_EQ(wave.Samples, samples);
}

TEST(WaveReader, ReadsAFormatChunkWithExtraBytesAndARiffSizeLargerThanTheFile) {
  const WaveFormat format{1, 8000, 16};
  const std::string samples = SineSamples(format, 10, 440);
  std::string file =
      RiffWave(WaveChunk("fmt ", PcmFormatBody(format) + std::string(2, '\0')) + WaveChunk("data", samples));
  // A RIFF size of 0xFFFFFFFF is clipped to the end of the file.
  file[4] = file[5] = file[6] = file[7] = '\xFF';  // as streaming writers leave it
  WaveData wave;
  std::string error;
  ASSERT_TRUE(ReadWave(file, wave, error)) << error;
  EXPECT_EQ(wave.Samples, samples);
}

TEST(WaveReader, CutsTheSamplesToWholeFrames) {
  const WaveFormat format{2, 8000, 16};
  const std::string samples = SineSamples(format, 5, 440);
  WaveData wave;
  std::string error;
  // 5 stereo 16-bit frames are 20 bytes; with "xyz" the body is 23 bytes, and 23 / 4 * 4 leaves
  // the 20 whole-frame bytes.
  ASSERT_TRUE(ReadWave(PcmWaveFile(format, samples + "xyz"), wave, error)) << error;
  EXPECT_EQ(wave.Samples, samples);
}

struct BrokenCase {
  const char* File;
  const char* Error;
};

class WaveReaderBrokenFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(WaveReaderBrokenFiles, FailWithTheirReason) {
  WaveData wave;
  std::string error;
  EXPECT_FALSE(ReadWave(ReadFixture(std::string("broken/") + GetParam().File), wave, error));
  EXPECT_EQ(error, GetParam().Error);
  // Samples stays empty on every failure, because ReadWave resets the result first and sets
  // Samples last.
  EXPECT_TRUE(wave.Samples.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WaveReaderBrokenFiles,
    testing::Values(BrokenCase{"empty.wav", "No RIFF chunk of form \"WAVE\""},
                    BrokenCase{"too_short.wav", "No RIFF chunk of form \"WAVE\""},
                    BrokenCase{"not_riff.wav", "No RIFF chunk of form \"WAVE\""},
                    BrokenCase{"not_wave.wav", "No RIFF chunk of form \"WAVE\""},
                    BrokenCase{"no_fmt.wav", "No \"fmt \" chunk"},
                    BrokenCase{"no_data.wav", "No \"data\" chunk"},
                    BrokenCase{"data_past_end.wav", "The \"data\" chunk runs past the end of the file"},
                    BrokenCase{"fmt_past_end.wav", "The \"fmt \" chunk runs past the end of the file"},
                    BrokenCase{"list_past_end.wav", "The \"LIST\" chunk runs past the end of the file"},
                    BrokenCase{"fmt_too_short.wav", "The \"fmt \" chunk is too short (14 bytes)"},
                    BrokenCase{"adpcm.wav", "Format tag 2 is not PCM"},
                    BrokenCase{"float.wav", "Format tag 3 is not PCM"},
                    BrokenCase{"six_channels.wav", "6 channels are not supported (1 or 2)"},
                    BrokenCase{"24_bit.wav", "24 bits per sample are not supported (8 or 16)"},
                    BrokenCase{"zero_rate.wav", "The sample rate 0 is not supported"},
                    BrokenCase{"bad_block_align.wav", "The block size 3 does not match the format (2)"},
                    BrokenCase{"empty_data.wav", "The \"data\" chunk holds no whole sample"},
                    BrokenCase{"half_frame.wav", "The \"data\" chunk holds no whole sample"},
                    BrokenCase{"extensible_float.wav", "The extensible format is not PCM"},
                    BrokenCase{"extensible_too_short.wav", "The extensible \"fmt \" chunk is too short"}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
      std::string name = info.param.File;
      // Drops the extension and turns any other non-alphanumeric character into '_', so
      // "24_bit.wav" becomes "File_24_bit".
      name = name.substr(0, name.find('.'));
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return "File_" + name;
    });

TEST(WaveReader, ChunkSizesNearTheLimitsNeverReadOutside) {
  // Every prefix of a good file either reads or fails cleanly; none reads past its end.
  const WaveFormat format{2, 8000, 16};
  // A 60-byte file: a 12-byte RIFF header, a 24-byte fmt chunk, and a 24-byte data chunk holding
  // 16 sample bytes.
  const std::string file = PcmWaveFile(format, SineSamples(format, 4, 440));
  for (size_t length = 0; length < file.size(); ++length) {
    WaveData wave;
    std::string error;
    // Each prefix keeps the original RIFF size, so the reader must clip it to the shorter input. A
    // 36-byte prefix, for example, ends right after "fmt " and fails with "No \"data\" chunk".
    const std::string prefix = file.substr(0, length);
    if (ReadWave(prefix, wave, error)) {
      // Samples is a view into the input, so its bytes must lie inside the prefix passed in.
      EXPECT_GE(wave.Samples.data(), prefix.data());
      EXPECT_LE(wave.Samples.data() + wave.Samples.size(), prefix.data() + prefix.size());
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace zarv::platform
