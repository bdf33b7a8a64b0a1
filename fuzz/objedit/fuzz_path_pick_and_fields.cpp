// What the path tab takes from the user and from files, at any value: a pick ray against
// path footprints of any geometry (NaN, infinities, huge lengths) ends, and a hit is a
// finite distance in range; field texts of any bytes are stored or refused with a text,
// and nothing throws.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/objedit/core/path_fields.h"
#include "tools/objedit/core/path_picking.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  float Float() {
    float value = 0;
    if (offset_ + sizeof value <= size_) std::memcpy(&value, data_ + offset_, sizeof value);
    offset_ += sizeof value;
    return value;
  }
  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : (offset_++, 0); }
  // The rest, split at line breaks.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines(1);
    for (size_t i = offset_; i < size_; ++i) {
      if (data_[i] == '\n') {
        lines.emplace_back();
      } else {
        lines.back().push_back(static_cast<char>(data_[i]));
      }
    }
    return lines;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

TObjectPathInfo ReadPath(TByteReader& reader) {
  TObjectPathInfo path;
  path.StartPos = Vector3f{reader.Float(), reader.Float(), reader.Float()};
  path.Heading = reader.Float();
  path.Radius = reader.Float();
  path.Length = reader.Float();
  path.GradeStart = reader.Float();
  path.GradeEnd = reader.Float();
  path.PathWidth = reader.Float();
  path.PathType = reader.Byte();
  path.PathDirection = reader.Byte();
  return path;
}

void Pick(TByteReader& reader) {
  std::vector<TObjectPathInfo> paths = {ReadPath(reader), ReadPath(reader)};
  const TPickRay ray{Vector3f{reader.Float(), reader.Float(), reader.Float()},
                     Vector3f{reader.Float(), reader.Float(), reader.Float()}};
  for (const TObjectPathInfo& path : paths) {
    const std::optional<float> distance = IntersectPathFootprint(path, path.PathWidth, ray);
    if (distance) Require(std::isfinite(*distance) && *distance >= 0 && *distance <= PickMaxDistance);
  }
  const TPathDisplays displays = BuildPathDisplays(paths, 0, false, {});
  const std::optional<int> picked = PickPathStrip(paths, displays, ray, 0);
  if (picked) Require(*picked == 1);
}

void Store(TByteReader& reader) {
  const TObjectPathInfo stored = ReadPath(reader);
  std::vector<std::string> lines = reader.Lines();
  lines.resize(16);
  TPathFields fields;
  std::string* texts[] = {&fields.Edit1, &fields.Edit2,  &fields.Edit3,  &fields.Edit5,  &fields.Edit6,
                          &fields.Edit7, &fields.Edit14, &fields.Edit15, &fields.Edit16, &fields.Edit17};
  for (size_t i = 0; i < std::size(texts); ++i) *texts[i] = lines[i];
  fields.ComboBox1 = static_cast<int8_t>(lines[10].empty() ? -1 : lines[10][0]);
  fields.ComboBox4 = static_cast<int8_t>(lines[11].empty() ? -1 : lines[11][0]);
  fields.ComboBox4Items = {NoTrafficLightItem, lines[12]};
  const TFieldStore result = StoreFields(stored, fields);
  // A refused store names its reason; boxes without a listed item keep the stored bytes.
  if (fields.ComboBox1 < 0 || fields.ComboBox1 >= static_cast<int>(PathTypeItems.size())) {
    Require(result.Path.PathType == stored.PathType);
  }
  (void)PathToFields(result.Path, 0, {lines[12]});
}

}  // namespace
}  // namespace zarv::tools::objedit

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::tools::objedit::TByteReader pickReader(data, size);
  zarv::tools::objedit::Pick(pickReader);
  zarv::tools::objedit::TByteReader storeReader(data, size);
  zarv::tools::objedit::Store(storeReader);
  return 0;
}
