// Builds WAVE file bytes in memory for tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/sound_device.h"

namespace zarv::platform {

// A sine tone (amplitude 0.5 of full scale) of `frames` sample frames, same on every channel.
std::string SineSamples(const WaveFormat& format, uint32_t frames, double toneHz);

// One chunk: id, little-endian size, body, and a pad byte when the size is odd.
std::string WaveChunk(std::string_view id, std::string_view body);
// The 16-byte PCM format body (tag 1), or the 40-byte extensible one.
std::string PcmFormatBody(const WaveFormat& format);
std::string ExtensibleFormatBody(const WaveFormat& format);
// "RIFF" size "WAVE" followed by the chunks given (already encoded).
std::string RiffWave(std::string_view chunks);
// A complete PCM file with the format and the samples.
std::string PcmWaveFile(const WaveFormat& format, std::string_view samples);

}  // namespace zarv::platform
