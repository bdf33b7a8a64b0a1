/*
 * Loads a wave file into a device buffer on first need, then on each update recomputes one sound's
 * volume, pan and frequency and decides whether it plays. UpdateSound drives the work: it checks
 * conditions and view, refreshes the internal variables, then builds a Mix from the controlling
 * variable, the 3D position, the volume curves and the view modes. Last it converts the result to
 * buffer units and starts or stops playback. Looping sounds follow their conditions on every
 * update, while trigger-driven sounds start only when triggered and free their buffer once
 * playback has ended.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/foundation/log.h"
#include "engine/objects/sound/sound_pack.h"
#include "engine/objects/sound/sound_settings.h"
#include "platform/audio/wave_file.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

constexpr double SpeedOfSound = 343.0;
// The volume given for silence, one below the quietest the buffers accept.
constexpr double SilentVolume = -10001.0;

// Buffers accept whole hundredths of a decibel in -10000 ... 0; anything else (louder than
// recorded, or not a number) is brought into that range before it becomes an integer.
int32_t BufferVolume(double volume) {
  // Written as a negated comparison so that NaN, which fails every comparison, also returns the
  // minimum.
  if (!(volume > platform::SoundVolumeMin)) return platform::SoundVolumeMin;
  return static_cast<int32_t>(std::lround(std::min<double>(volume, platform::SoundVolumeMax)));
}

// Non-finite pans fall back to centre; others are clamped to the buffer's left to right range and
// rounded.
int32_t BufferPan(double pan) {
  if (!std::isfinite(pan)) return 0;
  return static_cast<int32_t>(
      std::lround(std::clamp<double>(pan, platform::SoundPanLeft, platform::SoundPanRight)));
}

// Clamped before truncation so the cast to unsigned never sees a negative or oversized value.
uint32_t BufferFrequency(double frequency) {
  return static_cast<uint32_t>(
      std::trunc(std::clamp<double>(frequency, platform::SoundFrequencyMin, platform::SoundFrequencyMax)));
}

Vector3f Normalized(const Vector3f& v) {
  const float length = D3DXVec3Length(&v);
  // A zero-length vector, such as a sound at the listener, yields the zero vector instead of
  // dividing by zero.
  return length > 0.0f ? v * (1.0f / length) : Vector3f{};
}

double Dot(const Vector3f& a, const Vector3f& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

}  // namespace

// The pack reference is kept for its variable slots, world matrix, folder and loaded-sound
// counter, so the pack must outlive the sound.
TSound::TSound(TSoundPack& pack) : Device(pack.Device), pack_(pack) {}

TSound::~TSound() {
  ReleaseBuffer();
}

// Any previous buffer is dropped so the next update reloads from the new file; an empty name marks
// the sound invalid and UpdateSound then ignores it.
void TSound::SetFile(std::string fileName) {
  ReleaseBuffer();
  FileName = std::move(fileName);
  Invalid = FileName.empty() ? 1 : 0;
}

// Each failing step leaves a reason, and ReadWave fills it in itself when parsing fails; on any
// failure Invalid stops further load attempts until SetFile is called again.
bool TSound::LoadBuffer() {
  std::string reason;
  std::string bytes;
  platform::WaveData wave;
  if (Device == nullptr) {
    reason = "there is no sound device";
  } else if (!pack_.Content.Folders.ReadFileBytes(FileName, bytes)) {
    reason = "the file cannot be read";
  } else if (platform::ReadWave(bytes, wave, reason)) {
    Buffer = Device->CreateSoundBuffer(wave.Format, wave.Samples);
    if (!Buffer) reason = "the sound device refused the buffer";
  }
  if (!Buffer) {
    Invalid = 1;
    WriteLog("Sound " + FileName + " could not be loaded!", LogLevel::Warning);
    WriteLog("Sound " + FileName + ": " + reason, LogLevel::Warning);
    return false;
  }
  DataSize = static_cast<uint32_t>(wave.Samples.size());
  BlockAlign = wave.Format.BlockAlign();
  // Counted only on success, matched by the decrement in ReleaseBuffer.
  ++pack_.Content.LoadedSoundCount;
  return true;
}

// Safe to call without a buffer; the counter drops only when a buffer existed.
void TSound::ReleaseBuffer() {
  if (Buffer) {
    Buffer->Stop();
    Buffer.reset();
    --pack_.Content.LoadedSoundCount;
  }
  Playing = 0;
}

bool TSound::VariableValid(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < pack_.VarSlots.size() && pack_.VarSlots[index] != nullptr;
}

// No bounds or null check here; callers test VariableValid first.
float TSound::VariableValue(int32_t index) const {
  return *pack_.VarSlots[index];
}

void TSound::UpdateSound(uint8_t viewMask, bool paused, bool trigger) {
  // A trigger-driven sound that is idle does nothing, not even a load, until triggered.
  if (Invalid || (TriggerDriven && !Playing && !trigger)) return;
  if (Muted) {
    ReleaseBuffer();
    return;
  }
  // The buffer is created lazily; a failed load sets Invalid so this returns early from then on.
  if (!Buffer && !LoadBuffer()) return;

  const bool conditionWasMet = ConditionMet != 0;
  // Trigger-driven sounds keep their last ConditionMet, so conditionJustMet stays false for them.
  if (!TriggerDriven) ConditionMet = Conditions.Evaluate() ? 1 : 0;
  const bool conditionJustMet = !conditionWasMet && ConditionMet;
  // Counted from here even when the conditions hold at the very first update.
  if (conditionJustMet) StartTick = SoundSettings().Now();

  if (OutOfView(viewMask, paused)) {
    Buffer->Stop();
    Playing = 0;
    return;
  }
  UpdateInternals(trigger);

  const TSoundSettings& host = SoundSettings();
  Mix mix;
  mix.Volume = static_cast<double>(Volume) * host.MasterVolume * host.EffectsVolume;
  if (FreqControlled) ComputeFrequency(mix);
  float distance = 0.0f;
  if (Is3D) ApplyPosition(mix, distance);
  ApplyCurves(mix);
  // Volume falls with distance past RefDistance and is never raised when closer: RefDistance 10 at
  // distance 40 gives a factor of 0.25.
  if (Is3D && distance > 0.0f) mix.Volume *= std::min(static_cast<double>(RefDistance) / distance, 1.0);
  ApplyViewModes(mix, viewMask);
  // Conditions that do not hold silence the sound after the mix is built, so the looping branch of
  // StartOrStop stops it.
  if (!TriggerDriven && !ConditionMet) mix.Volume = 0.0;

  // Converts a linear factor to hundredths of a decibel, for example 0.5 gives 2000 × log10(0.5) ≈
  // -602; near-zero factors go straight to SilentVolume, which StartOrStop treats as inaudible.
  const double volume = mix.Volume > 1e-10 ? 2000.0 * std::log10(mix.Volume) : SilentVolume;
  SetBufferParameters(mix, volume);
  if (trigger || !TriggerDriven) StartOrStop(mix, volume, trigger, conditionJustMet);
  // Later non-trigger updates poll the buffer so a finished one-shot frees its buffer.
  if (TriggerDriven && !trigger && Playing) ReleaseFinishedTriggerSound();
}

// Paused, or a view mask that misses the current view, stops the sound; the one exception is a
// sound without bit 2 heard while the current view is exactly 2, which stays audible, scaled later
// by InteriorSoundFactor, if that factor exceeds 0.01.
bool TSound::OutOfView(uint8_t viewMask, bool paused) const {
  if (paused) return true;
  if (ViewMask == 0 || (ViewMask & viewMask) != 0) return false;
  return (ViewMask & 2) != 0 || viewMask != 2 || SoundSettings().InteriorSoundFactor <= 0.01f;
}

// Internal variable 1 counts from when the conditions last became true; for trigger-driven
// sounds (which have no conditions) from the last trigger.
void TSound::UpdateInternals(bool trigger) {
  const uint32_t now = SoundSettings().Now();
  Internals[0] = 0.0f;
  // Until conditions hold, StartTick follows the clock, so Internals[1] reads 0 and begins
  // counting when they become true.
  if (TriggerDriven ? trigger : !ConditionMet) StartTick = now;
  // Unsigned subtraction keeps the elapsed milliseconds correct across a wrap of Now; 2500 ms
  // reads as 2.5.
  Internals[1] = static_cast<float>(now - StartTick) / 1000.0f;
}

void TSound::ComputeFrequency(Mix& mix) const {
  if (!VariableValid(FreqVar)) {
    WriteLog("Sound " + FileName + ": Frequency Variable not valid!", LogLevel::Warning);
    return;
  }
  // For example a value of 0.5 with FreqBase 22050 and FreqDivisor 1 gives 11025 Hz; a zero
  // divisor gives infinity, which marks the frequency invalid.
  mix.Frequency = std::fabs(static_cast<double>(VariableValue(FreqVar))) * FreqBase / FreqDivisor;
  mix.FrequencyValid = std::isfinite(mix.Frequency);
}

void TSound::ApplyPosition(Mix& mix, float& distance) {
  const TSoundSettings& host = SoundSettings();
  const Vector3f toSound = TransformPoint(Position, pack_.WorldMatrix) - host.ListenerPosition;
  distance = D3DXVec3Length(&toSound);
  const Vector3f towardsSound = Normalized(toSound);
  // Internals[2] is 1 when the sound points straight at the listener and -1 when it points away;
  // it is only updated for 3D sounds.
  Internals[2] =
      Directional ? static_cast<float>(-Dot(towardsSound, TransformDirection(Direction, pack_.WorldMatrix)))
                  : 1.0f;
  if (host.PanStrength >= 1.0f) {
    const Vector3f heard = TransformDirection(toSound, host.ListenerMatrix);
    const float angle = WrapToRange(HeadingOfVector(heard) + Pi32 / 2.0f, 2.0f * Pi32, 0.0f);
    const double side = std::sin(static_cast<double>(angle));
    // Cubing the sine keeps sounds near the centre line close to zero pan while a sound fully to
    // one side reaches 50 × PanStrength.
    mix.Pan = side * side * side * 50.0 * host.PanStrength;
  }
  if (host.Doppler) {
    // A velocity difference of 34.3 along the line to the sound gives k = 0.9; non-finite or
    // non-positive results give 0.
    const double k = 1.0 - Dot(host.ListenerVelocityDifference, towardsSound) / SpeedOfSound;
    mix.Doppler = std::isfinite(k) && k > 0.0 ? k : 0.0;
  }
}

void TSound::ApplyCurves(Mix& mix) const {
  for (size_t i = 0; i < Curves.size() && i < CurveVars.size(); ++i) {
    const int32_t var = CurveVars[i];
    if (var == -1 || var == -2) {
      // Variables -1 and -2 select Internals[1] and Internals[2], the elapsed time and directional
      // factor.
      mix.Volume *= Curves[i].Value(Internals[-var]);
    } else if (VariableValid(var)) {
      mix.Volume *= Curves[i].Value(VariableValue(var));
    } else {
      WriteLog("Sound " + FileName + ": Volume Variable not valid!", LogLevel::Warning);
    }
  }
}

void TSound::ApplyViewModes(Mix& mix, uint8_t viewMask) const {
  const TSoundSettings& host = SoundSettings();
  if ((viewMask & 4) != 0 && (host.ViewMode == 0 || host.ViewMode == 1)) {
    // Only applies in view modes 0 and 1 when the current view has bit 4.
    mix.Volume *= host.InteriorSoundFactor + 0.2;
  }
  // Pairs with the exception in OutOfView, scaling sounds not made for view 2 that are still heard
  // there.
  if (ViewMask != 0 && (ViewMask & 2) == 0 && viewMask == 2) mix.Volume *= host.InteriorSoundFactor;
}

void TSound::SetBufferParameters(const Mix& mix, double volume) {
  Buffer->SetVolume(BufferVolume(volume));
  // Frequency is only changed for frequency-controlled sounds, and the Doppler factor only takes
  // effect through it.
  if (FreqControlled && mix.FrequencyValid) {
    const double frequency = mix.Frequency * mix.Doppler;
    if (std::isfinite(frequency)) Buffer->SetFrequency(BufferFrequency(frequency));
  }
  Buffer->SetPan(BufferPan(mix.Pan));
}

void TSound::StartOrStop(const Mix& mix, double volume, bool trigger, bool conditionJustMet) {
  // A controlled sound below 100 Hz counts as silent so it stops instead of droning.
  const bool audible = volume > platform::SoundVolumeMin &&
                       (!FreqControlled || (mix.FrequencyValid && mix.Frequency >= 100.0));
  if (Loop && !trigger) {
    if (audible && !Playing) {
      // BlockAlign of 0 is treated as 1; for example 44100 bytes with BlockAlign 4 gives 11025
      // blocks for Draw to choose a start from.
      const uint32_t blocks = DataSize / std::max<uint32_t>(BlockAlign, 1);
      const int32_t draws =
          static_cast<int32_t>(std::min<uint32_t>(blocks, std::numeric_limits<int32_t>::max()));
      // Multiplying the drawn block index by BlockAlign keeps the start on a frame boundary.
      Buffer->SetCurrentPosition(static_cast<uint32_t>(SoundSettings().Draw(draws)) * BlockAlign);
      Buffer->Play(true);
      Playing = 1;
    } else if (!audible && Playing) {
      Buffer->Stop();
      Playing = 0;
    }
  } else if (audible && (conditionJustMet || trigger)) {
    Buffer->SetCurrentPosition(0);
    Buffer->Play(false);
    Playing = 1;
  }
}

void TSound::ReleaseFinishedTriggerSound() {
  if (!Buffer->GetStatus().Playing) ReleaseBuffer();
}

}  // namespace zarv::engine
