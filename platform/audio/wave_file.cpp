/*
 * Parses a WAVE file held in memory without copying it. ReadWave checks the RIFF header and clips
 * the area to the RIFF size. It then calls FindChunk once for "fmt " and once for "data", each
 * time searching from the start of that area. ReadFormat validates the format, and its block size
 * is then used to cut the data to whole frames. Each chunk size is compared with the bytes left
 * before any body is read.
 */
#include "platform/audio/wave_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace zarv::platform {
namespace {

constexpr uint16_t FormatTagPcm = 1;
constexpr uint16_t FormatTagExtensible = 0xFFFE;
// A 4-byte id followed by a 4-byte little-endian size.
constexpr size_t ChunkHeaderSize = 8;
constexpr size_t PcmFormatSize = 16;         // PCMWAVEFORMAT
constexpr size_t ExtensibleFormatSize = 40;  // WAVEFORMATEXTENSIBLE
// KSDATAFORMAT_SUBTYPE_PCM, as its bytes are stored.
constexpr unsigned char PcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian and unchecked: callers must make sure that at + 1, or at + 3 in ReadU32, lies
// inside bytes.
uint16_t ReadU16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

uint32_t ReadU32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(ReadU16(bytes, at)) | (static_cast<uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

struct Chunk {
  std::string_view Id;
  std::string_view Body;
  bool Fits = true;  // false: its size runs past the end of the enclosing bytes
};

// The first sub-chunk with this id among the chunks of `area`; none when absent. A chunk on
// the way whose size runs past the end is returned instead, with Fits false: nothing after it
// can be found.
std::optional<Chunk> FindChunk(std::string_view area, std::string_view id) {
  size_t at = 0;
  // at never exceeds area.size(): it only advances past a chunk whose padded size is smaller than
  // the bytes available, so this subtraction cannot wrap.
  while (area.size() - at >= ChunkHeaderSize) {
    const std::string_view chunkId = area.substr(at, 4);
    const uint32_t size = ReadU32(area, at + 4);
    const size_t bodyStart = at + ChunkHeaderSize;
    const size_t available = area.size() - bodyStart;
    // A size larger than the bytes left is returned with the rest of the area as its body, so the
    // caller can name the chunk in its error.
    if (size > available) return Chunk{chunkId, area.substr(bodyStart), false};
    if (chunkId == id) return Chunk{chunkId, area.substr(bodyStart, size), true};
    // Odd sizes are followed by a pad byte: a 7-byte body takes 8 bytes.
    const size_t padded = static_cast<size_t>(size) + (size & 1u);
    // When nothing would remain after this chunk, the search ends. An odd-sized last chunk with
    // its pad byte missing is still found if it is the target, but nothing after it can be
    // searched.
    if (padded >= available) return std::nullopt;
    at = bodyStart + padded;
  }
  return std::nullopt;
}

// Chunk ids of broken files may hold any bytes; messages show them printable.
std::string Quoted(std::string_view id) {
  std::string text = "\"";
  // Bytes below 0x20 or from 0x7F up become '?', whether char is signed or not.
  for (const char c : id) text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  return text + "\"";
}

bool ReadFormat(std::string_view body, WaveFormat& format, std::string& error) {
  if (body.size() < PcmFormatSize) {
    error = "The \"fmt \" chunk is too short (" + std::to_string(body.size()) + " bytes)";
    return false;
  }
  // Offsets 0, 2, 4, 12 and 14 hold the tag, channels, rate, block size and bits; the byte rate at
  // offset 8 is not read.
  const uint16_t tag = ReadU16(body, 0);
  format.Channels = ReadU16(body, 2);
  format.SamplesPerSecond = ReadU32(body, 4);
  const uint16_t blockAlign = ReadU16(body, 12);
  format.BitsPerSample = ReadU16(body, 14);
  if (tag == FormatTagExtensible) {
    // The value at offset 16 counts the bytes that follow the first 18; the extensible layout
    // needs at least 22 of them.
    if (body.size() < ExtensibleFormatSize || ReadU16(body, 16) < ExtensibleFormatSize - 18) {
      error = "The extensible \"fmt \" chunk is too short";
      return false;
    }
    // The sub-format starts at 24: 18 bytes, then the 2-byte valid-bits field and the 4-byte
    // channel mask.
    if (std::memcmp(body.data() + 24, PcmSubFormat, sizeof PcmSubFormat) != 0) {
      error = "The extensible format is not PCM";
      return false;
    }
  } else if (tag != FormatTagPcm) {
    error = "Format tag " + std::to_string(tag) + " is not PCM";
    return false;
  }
  // The tag is checked before anything else, so a file with tag 3 and 6 channels reports the tag.
  // On failure, format may already hold the fields read so far.
  if (format.Channels != 1 && format.Channels != 2) {
    error = std::to_string(format.Channels) + " channels are not supported (1 or 2)";
    return false;
  }
  if (format.BitsPerSample != 8 && format.BitsPerSample != 16) {
    error = std::to_string(format.BitsPerSample) + " bits per sample are not supported (8 or 16)";
    return false;
  }
  if (format.SamplesPerSecond < SoundFormatRateMin || format.SamplesPerSecond > SoundFormatRateMax) {
    error = "The sample rate " + std::to_string(format.SamplesPerSecond) + " is not supported";
    return false;
  }
  // The stored block size must equal the one derived from channels and bits, for example 4 for
  // stereo 16-bit.
  if (blockAlign != format.BlockAlign()) {
    error = "The block size " + std::to_string(blockAlign) + " does not match the format (" +
            std::to_string(format.BlockAlign()) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool ReadWave(std::string_view bytes, WaveData& wave, std::string& error) {
  // Clearing the result first means every failure leaves Samples empty.
  wave = WaveData{};
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "No RIFF chunk of form \"WAVE\"";
    return false;
  }
  // The RIFF size counts from "WAVE" onward, so the form ends at 8 + riffSize. For example
  // 0xFFFFFFFF is clipped to the end of the file, and a size smaller than the file leaves the
  // trailing bytes unread.
  const size_t riffSize = ReadU32(bytes, 4);
  // A size below 4 does not even cover "WAVE"; the area is then empty, and the read fails with "No
  // \"fmt \" chunk".
  const size_t riffEnd = riffSize < 4 ? 12 : std::min(bytes.size(), ChunkHeaderSize + riffSize);
  const std::string_view area = bytes.substr(12, riffEnd - 12);

  // "fmt " must be read first: cutting the data needs the block size that ReadFormat has already
  // checked.
  for (const std::string_view id : {std::string_view("fmt "), std::string_view("data")}) {
    const std::optional<Chunk> chunk = FindChunk(area, id);
    if (!chunk) {
      error = "No " + Quoted(id) + " chunk";
      return false;
    }
    if (!chunk->Fits) {
      error = "The " + Quoted(chunk->Id) + " chunk runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      if (!ReadFormat(chunk->Body, wave.Format, error)) return false;
    } else {
      const size_t block = wave.Format.BlockAlign();
      // Cuts to whole frames, for example 23 bytes of 4-byte frames become 20. A body shorter than
      // one frame leaves nothing, which is reported below.
      wave.Samples = chunk->Body.substr(0, chunk->Body.size() / block * block);
      if (wave.Samples.empty()) {
        error = "The \"data\" chunk holds no whole sample";
        return false;
      }
    }
  }
  return true;
}

}  // namespace zarv::platform
