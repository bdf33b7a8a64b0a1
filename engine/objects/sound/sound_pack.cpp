/*
 * Parses a keyword-based sound pack into a list of TSound objects and drives them as a group.
 * TSoundPackReader walks the lines: [sound] and [loopsound] append a new sound, and each modifier
 * keyword changes the most recent sound or its most recent volume curve. After reading, the pack
 * computes its audible reach and may drop sounds not marked important. Updates and named triggers
 * are then forwarded to every sound, the latter also through a callback that takes an untyped
 * target.
 */
#include "engine/objects/sound/sound_pack.h"

#include <algorithm>
#include <map>

#include "engine/foundation/keyword_file.h"
#include "engine/foundation/strings.h"
#include "engine/objects/sound/sound_settings.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

// Value lines of the keywords that change the last sound (or its last curve); read and
// dropped when there is nothing to change, so they are never taken for keywords.
const std::map<std::string, int, std::less<>>& ModifierLineCounts() {
  // Counts are the number of value lines each keyword consumes, which must match what ReadModifier
  // reads.
  static const std::map<std::string, int, std::less<>> counts = {
      {"[3d]", 4},           {"[dir]", 3},           {"[noloop]", 0}, {"[important]", 0},
      {"[viewpoint]", 1},    {"[volcurve]", 1},      {"[pnt]", 2},    {"[conditionSingle]", 3},
      {"[conditionInt]", 3}, {"[conditionBool]", 2}, {"[trigger]", 1}};
  return counts;
}

class TSoundPackReader {
 public:
  TSoundPackReader(TSoundPack& pack, TKeywordReader& reader, const std::vector<std::string>& varNames)
      : pack_(pack), reader_(reader), varNames_(varNames) {}

  void ReadAll() {
    std::string line;
    while (reader_.NextLine(line)) {
      if (line == "[loopsound]") {
        ReadLoopSound();
      } else if (line == "[sound]") {
        ReadSound();
      } else if (const auto modifier = ModifierLineCounts().find(line);
                 modifier != ModifierLineCounts().end()) {
        // A [pnt] without a preceding [volcurve] has no curve to extend, so its lines are skipped
        // like an orphaned modifier.
        if (pack_.Sounds.empty() || (line == "[pnt]" && pack_.Sounds.back()->Curves.empty())) {
          for (int i = 0; i < modifier->second; ++i) reader_.ReadText();
        } else {
          ReadModifier(line, *pack_.Sounds.back());
        }
      }
    }
  }

 private:
  // A numeric variable of the object by name (any letter case), else an index.
  int32_t ReadVariable() {
    const std::string text = reader_.ReadText();
    const int index = IndexOfNoCase(varNames_, text);
    // Unknown names fall back to StrToInt, so a numeric index works as well as a name.
    return index >= 0 ? index : StrToInt(text);
  }

  // Content files write x, y, z with z up.
  Vector3f ReadPosition() {
    const float x = reader_.ReadFloat();
    const float y = reader_.ReadFloat();
    const float z = reader_.ReadFloat();
    // Swaps y and z so the stored vector uses the engine's y-up layout.
    return Vector3f{x, z, y};
  }

  std::unique_ptr<TSound> NewSound(const std::string& name) {
    auto sound = std::make_unique<TSound>(pack_);
    // Paths are relative to the pack's folder; an empty name stays empty so SetFile marks the
    // sound invalid.
    sound->SetFile(name.empty() ? std::string() : pack_.Folder + name);
    return sound;
  }

  void ReadLoopSound() {
    // Value order in the file: file name, base frequency, variable, divisor, volume.
    auto sound = NewSound(reader_.ReadText());
    sound->FreqBase = reader_.ReadInt();
    sound->FreqVar = ReadVariable();
    sound->FreqDivisor = reader_.ReadFloat();
    sound->Volume = reader_.ReadFloat();
    sound->FreqControlled = 1;
    pack_.Sounds.push_back(std::move(sound));
  }

  void ReadSound() {
    auto sound = NewSound(reader_.ReadText());
    sound->Volume = reader_.ReadFloat();
    pack_.Sounds.push_back(std::move(sound));
  }

  void ReadModifier(const std::string& keyword, TSound& sound) {
    if (keyword == "[3d]") {
      sound.Position = ReadPosition();
      sound.RefDistance = reader_.ReadFloat();
      sound.Is3D = 1;
    } else if (keyword == "[dir]") {
      const Vector3f direction = ReadPosition();
      const float length = D3DXVec3Length(&direction);
      // Stored normalized so Dot in ApplyPosition yields a cosine; a zero vector is kept as is.
      sound.Direction = length > 0.0f ? direction * (1.0f / length) : direction;
      sound.Directional = 1;
    } else if (keyword == "[noloop]") {
      sound.Loop = 0;
    } else if (keyword == "[important]") {
      sound.Important = 1;
    } else if (keyword == "[viewpoint]") {
      // Only the low eight bits are kept, matching the view bits tested in TSound.
      sound.ViewMask = static_cast<uint8_t>(reader_.ReadInt() & 0xFF);
    } else if (keyword == "[volcurve]") {
      sound.CurveVars.push_back(ReadVariable());
      sound.Curves.emplace_back();
    } else if (keyword == "[pnt]") {
      const float x = reader_.ReadFloat();
      const float y = reader_.ReadFloat();
      sound.Curves.back().Points.push_back(Vector2f{x, y});
    } else if (keyword == "[conditionSingle]") {
      TBoolClass::FloatCondition condition;
      // Conditions hold a pointer to the pack's slots, so they read live values but depend on the
      // pack staying alive.
      condition.Vars = &pack_.VarSlots;
      condition.Index = ReadVariable();
      condition.Constant = reader_.ReadFloat();
      condition.Operator = reader_.ReadInt();
      sound.Conditions.FloatConditions.push_back(condition);
    } else if (keyword == "[conditionInt]") {
      TBoolClass::IntCondition condition;
      condition.Vars = &pack_.VarSlots;
      condition.Index = ReadVariable();
      condition.Constant = reader_.ReadInt();
      condition.Operator = reader_.ReadInt();
      sound.Conditions.IntConditions.push_back(condition);
    } else if (keyword == "[conditionBool]") {
      TBoolClass::FlagCondition condition;
      condition.Vars = &pack_.VarSlots;
      condition.Index = ReadVariable();
      // Only the value 1 requires the flag to be set; any other value requires it clear.
      condition.MustBeSet = reader_.ReadInt() == 1;
      sound.Conditions.Flags.push_back(condition);
    } else if (keyword == "[trigger]") {
      sound.Triggers.push_back(reader_.ReadText());
      // Marking a sound trigger-driven makes it skip condition evaluation and play only when
      // triggered.
      sound.TriggerDriven = 1;
    }
  }

  TSoundPack& pack_;
  TKeywordReader& reader_;
  const std::vector<std::string>& varNames_;
};

}  // namespace

TSoundPack::TSoundPack(TContentContext& content, platform::SoundDevice* device, const TVarList& varSlots,
                       const Matrix4f& worldMatrix)
    : Content(content), Device(device), VarSlots(varSlots), WorldMatrix(worldMatrix) {}

bool TSoundPack::LoadSoundPack(std::string_view path, const std::vector<std::string>& varNames) {
  TKeywordReader reader(Content.DecimalSeparator);
  // On a missing or unopenable file the existing sounds are left untouched and false is returned.
  if (!Content.Folders.FileExists(path) || !reader.Open(Content.Folders, path)) return false;
  Read(reader, path, varNames);
  return true;
}

void TSoundPack::LoadSoundPackText(std::string_view text, std::string_view path,
                                   const std::vector<std::string>& varNames) {
  TKeywordReader reader(Content.DecimalSeparator);
  reader.OpenText(text);
  Read(reader, path, varNames);
}

void TSoundPack::Read(TKeywordReader& reader, std::string_view path,
                      const std::vector<std::string>& varNames) {
  FileName = std::string(path);
  Folder = ExtractFilePath(path);
  // Reading replaces the whole list, so a reload never accumulates duplicate sounds.
  Sounds.clear();
  TSoundPackReader(*this, reader, varNames).ReadAll();
  ComputeMaxDistance();
  if (SoundSettings().ImportantSoundsOnly) KeepImportantSoundsOnly();
}

// The reach of the sounds heard from outside (all views, or outside and passenger views).
void TSoundPack::ComputeMaxDistance() {
  float largest = 0.0f;
  for (const auto& sound : Sounds) {
    // Mask bits 1 and 4 select the views heard from outside.
    const bool heardOutside = sound->ViewMask == 0 || (sound->ViewMask & 5) != 0;
    if (sound->Is3D && heardOutside && sound->RefDistance > largest) largest = sound->RefDistance;
  }
  // With no qualifying 3D sound the reach falls back to 10.
  MaxDistance = largest != 0.0f ? largest : 10.0f;
}

void TSoundPack::KeepImportantSoundsOnly() {
  // Runs after ComputeMaxDistance, so the reach still includes sounds that are removed here.
  std::erase_if(Sounds, [](const std::unique_ptr<TSound>& sound) { return !sound->Important; });
}

// Each sound listing the trigger name is updated immediately with trigger set; a given file name
// replaces its file first, which also releases the old buffer.
void TSoundPack::TriggerSounds(std::string_view triggerName, const std::string* fileName, uint8_t viewMask) {
  for (const auto& sound : Sounds) {
    if (std::find(sound->Triggers.begin(), sound->Triggers.end(), triggerName) == sound->Triggers.end())
      continue;
    if (fileName != nullptr) {
      std::string name = *fileName;
      // The name comes from outside the pack, so it is sanitized before being joined to the
      // folder.
      SanitizeFileName(name, '%', true);
      sound->SetFile(Folder + name);
    }
    sound->UpdateSound(viewMask, false, true);
  }
}

void TSoundPack::UpdateSounds(uint8_t viewMask, bool paused) {
  for (const auto& sound : Sounds) sound->UpdateSound(viewMask, paused, false);
}

// The target is untyped and cast to TSoundTriggerTarget; a null target or pack ignores the
// trigger.
void SoundTriggerToPack(void* target, const std::string& soundName, const std::string* fileName) {
  const auto* connection = static_cast<const TSoundTriggerTarget*>(target);
  if (connection == nullptr || connection->Pack == nullptr) return;
  connection->Pack->TriggerSounds(soundName, fileName, connection->ViewMask);
}

}  // namespace zarv::engine
