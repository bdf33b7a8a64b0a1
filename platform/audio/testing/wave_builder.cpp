/*
 * Builds WAVE file bytes in memory. SineSamples makes the sample bytes, the two format-body
 * builders make a "fmt " body, WaveChunk wraps any id and body into one chunk, and RiffWave puts
 * the RIFF header around chunks that are already encoded. PcmWaveFile chains these for a plain
 * file; tests combine the pieces by hand to get unusual files.
 */
#include "platform/audio/testing/wave_builder.h"

#include <cmath>
#include <numbers>

namespace zarv::platform {
namespace {

// Little-endian: the low byte comes first, and only the low 16 bits of value are kept, so 0x1234
// appends 0x34 and then 0x12.
void AppendU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void AppendU32(std::string& out, uint32_t value) {
  AppendU16(out, value & 0xFFFF);
  AppendU16(out, value >> 16);
}

// Writes the 16-byte field layout that ReadFormat reads back. For {2, 44100, 16} the block is 4
// bytes and the byte rate is 176400.
void AppendFormatFields(std::string& out, uint16_t tag, const WaveFormat& format) {
  AppendU16(out, tag);
  AppendU16(out, format.Channels);
  AppendU32(out, format.SamplesPerSecond);
  AppendU32(out, format.SamplesPerSecond * format.BlockAlign());
  AppendU16(out, format.BlockAlign());
  AppendU16(out, format.BitsPerSample);
}

}  // namespace

std::string SineSamples(const WaveFormat& format, uint32_t frames, double toneHz) {
  std::string out;
  for (uint32_t i = 0; i < frames; ++i) {
    // The amplitude 0.5 keeps every value well inside both sample ranges: the peak 0.5 becomes 192
    // in 8 bits, and 16384 in 16 bits.
    const double value = 0.5 * std::sin(2.0 * std::numbers::pi * toneHz * i / format.SamplesPerSecond);
    for (int channel = 0; channel < format.Channels; ++channel) {
      if (format.BitsPerSample == 8) {
        // 8-bit samples are unsigned around 128; 16-bit ones are signed and stored as their
        // two's-complement bit pattern.
        out.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128 + value * 127))));
      } else {
        AppendU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767))));
      }
    }
  }
  return out;
}

std::string WaveChunk(std::string_view id, std::string_view body) {
  std::string out(id);
  // The size field counts the body only, not the pad byte that follows it.
  AppendU32(out, static_cast<uint32_t>(body.size()));
  out.append(body);
  // A body of 7 bytes gets one zero byte, so the next chunk starts at an even offset.
  if (body.size() % 2 != 0) out.push_back('\0');
  return out;
}

std::string PcmFormatBody(const WaveFormat& format) {
  std::string body;
  AppendFormatFields(body, 1, format);
  return body;
}

std::string ExtensibleFormatBody(const WaveFormat& format) {
  std::string body;
  AppendFormatFields(body, 0xFFFE, format);
  // 22 is 40 minus the 18 bytes before it, the smallest value ReadFormat accepts.
  AppendU16(body, 22);                    // extra bytes
  AppendU16(body, format.BitsPerSample);  // valid bits
  AppendU32(body, format.Channels == 1 ? 0x4 : 0x3);
  // These are the same 16 bytes that ReadFormat compares at offset 24 of the body.
  const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  body.append(reinterpret_cast<const char*>(pcm), sizeof pcm);
  return body;
}

std::string RiffWave(std::string_view chunks) {
  std::string out = "RIFF";
  // The RIFF size counts "WAVE" and the chunks, not "RIFF" or the size field itself.
  AppendU32(out, static_cast<uint32_t>(chunks.size() + 4));
  out += "WAVE";
  out.append(chunks);
  return out;
}

std::string PcmWaveFile(const WaveFormat& format, std::string_view samples) {
  return RiffWave(WaveChunk("fmt ", PcmFormatBody(format)) + WaveChunk("data", samples));
}

}  // namespace zarv::platform
