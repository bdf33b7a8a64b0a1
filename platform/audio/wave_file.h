// Reading WAVE files from memory.
//
// Supported: a RIFF chunk of form "WAVE" holding a "fmt " chunk and a "data" chunk (in any
// order, other chunks skipped, odd chunk sizes padded to even), PCM samples of 8 or 16 bits,
// one or two channels, in a plain PCM header (WAVEFORMAT, PCMWAVEFORMAT, WAVEFORMATEX) or
// an extensible one whose sub-format is PCM. Not supported: compressed formats, floating
// point, more than two channels, 24 or 32-bit samples.
//
// Every chunk size is checked against the bytes given before it is used. A RIFF size that
// claims more than the file holds is read as "up to the end of the file", since writers that
// stream often leave it wrong; chunks inside it must fit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/sound_device.h"

namespace zarv::platform {

struct WaveData {
  WaveFormat Format;
  // The sample bytes inside the input (not copied), cut to whole sample frames.
  std::string_view Samples;
};

// False with a one-line reason in `error` when the bytes are no playable WAVE file.
bool ReadWave(std::string_view bytes, WaveData& wave, std::string& error);

}  // namespace zarv::platform
