// Sound packs of scenery objects: a list of sounds read from a sound configuration file,
// each a WAVE file played looping or once, its volume and frequency driven by the object's
// variables through curves and conditions, optionally placed in 3D, limited to views, and
// started by script triggers.
//
// The placed object instance owns its pack and hands it its variable slot table and world
// matrix, which must outlive the pack. Sound buffers come from the sound device (shared,
// may be none: then every sound stays silent) and are created when a sound first plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/content_context.h"
#include "engine/foundation/curves.h"
#include "engine/foundation/geometry.h"
#include "engine/foundation/keyword_file.h"
#include "platform/audio/sound_device.h"

namespace zarv::engine {

class TSoundPack;

class TSound {
 public:
  explicit TSound(TSoundPack& pack);
  ~TSound();
  TSound(const TSound&) = delete;
  TSound& operator=(const TSound&) = delete;

  // Names the WAVE file (releasing the buffer of the previous one); an empty name leaves the
  // sound without a file, and so invalid.
  void SetFile(std::string fileName);
  // Reads the file into a new buffer. On failure the sound becomes invalid and the warning
  // "Sound <file> could not be loaded!" is logged.
  bool LoadBuffer();
  // Stops and frees the buffer (the loaded count goes down only when there was one).
  void ReleaseBuffer();

  // The per-frame computation: conditions, curves, distance, pan, Doppler and view rules
  // give the buffer's volume, frequency and pan, and start or stop it. `viewMask` is the
  // instance's; `trigger` is set when a script trigger asks the sound to play.
  void UpdateSound(uint8_t viewMask, bool paused, bool trigger);

  std::string FileName;
  platform::SoundDevice* Device = nullptr;
  std::unique_ptr<platform::SoundBuffer> Buffer;
  // No file, or its file failed to load.
  uint8_t Invalid = 1;
  // 0: always 0; 1: seconds since the sound started; 2: direction factor.
  std::array<float, 3> Internals{};
  uint32_t StartTick = 0;
  uint32_t DataSize = 0;
  int32_t FreqVar = 0;
  int32_t FreqBase = 0;
  float FreqDivisor = 1.0f;
  uint8_t Loop = 1;
  uint8_t FreqControlled = 0;
  uint8_t TriggerDriven = 0;
  uint8_t Important = 0;
  std::vector<std::string> Triggers;
  uint8_t ViewMask = 0;  // 0: all views
  uint8_t Is3D = 0;
  Vector3f Position;
  float RefDistance = 0.0f;
  uint8_t Directional = 0;
  Vector3f Direction;
  float Volume = 1.0f;
  std::vector<int32_t> CurveVars;  // -1, -2: internal variables 1, 2
  std::vector<TFuncClass> Curves;
  TBoolClass Conditions;
  uint8_t Playing = 0;
  uint8_t ConditionMet = 0;
  uint8_t Muted = 0;
  // Bytes of one sample frame of the loaded data: play positions are multiples of it.
  uint32_t BlockAlign = 1;

 private:
  struct Mix {
    double Volume = 0;     // linear factor
    double Frequency = 0;  // samples per second (frequency-controlled sounds)
    bool FrequencyValid = false;
    double Doppler = 1;
    double Pan = 0;
  };

  bool OutOfView(uint8_t viewMask, bool paused) const;
  void UpdateInternals(bool trigger);
  void ComputeFrequency(Mix& mix) const;
  void ApplyPosition(Mix& mix, float& distance);
  void ApplyCurves(Mix& mix) const;
  void ApplyViewModes(Mix& mix, uint8_t viewMask) const;
  void SetBufferParameters(const Mix& mix, double volume);
  void StartOrStop(const Mix& mix, double volume, bool trigger, bool conditionJustMet);
  void ReleaseFinishedTriggerSound();
  bool VariableValid(int32_t index) const;
  float VariableValue(int32_t index) const;

  TSoundPack& pack_;
};

class TSoundPack {
 public:
  // The pack reads its file as `content` says and counts its buffers in the context's
  // LoadedSoundCount; the context outlives the pack.
  TSoundPack(TContentContext& content, platform::SoundDevice* device, const TVarList& varSlots,
             const Matrix4f& worldMatrix);
  TSoundPack(const TSoundPack&) = delete;
  TSoundPack& operator=(const TSoundPack&) = delete;

  // False (without a message) when the file does not exist or cannot be opened; otherwise
  // reads it and returns true. Throws EConvertError for a value line that is no number.
  // Variables are named by the object's numeric variable names (any letter case) or by index.
  bool LoadSoundPack(std::string_view path, const std::vector<std::string>& varNames);
  // The same from memory; `path` gives FileName and Folder.
  void LoadSoundPackText(std::string_view text, std::string_view path,
                         const std::vector<std::string>& varNames);

  // Every sound bound to the trigger (exact name) is reloaded from Folder + fileName when a
  // file name is given (characters not allowed in file names become '%'), then updated as
  // a trigger call.
  void TriggerSounds(std::string_view triggerName, const std::string* fileName, uint8_t viewMask);
  // A frame: every sound updated.
  void UpdateSounds(uint8_t viewMask, bool paused);

  TContentContext& Content;
  platform::SoundDevice* Device;
  std::string FileName;
  std::string Folder;  // with a trailing separator
  std::vector<std::unique_ptr<TSound>> Sounds;
  float MaxDistance = 10.0f;
  const TVarList& VarSlots;
  const Matrix4f& WorldMatrix;

 private:
  void Read(TKeywordReader& reader, std::string_view path, const std::vector<std::string>& varNames);
  void ComputeMaxDistance();
  void KeepImportantSoundsOnly();
};

// Connects a script run's sound triggers to a pack: set the run context's SoundTrigger to
// SoundTriggerToPack and its SoundTriggerData to a TSoundTriggerTarget.
struct TSoundTriggerTarget {
  TSoundPack* Pack = nullptr;
  uint8_t ViewMask = 0;
};
void SoundTriggerToPack(void* target, const std::string& soundName, const std::string* fileName);

}  // namespace zarv::engine
