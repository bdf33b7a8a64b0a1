#include "tools/objedit/core/path_fields.h"

#include <cmath>
#include <cstdint>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {

const std::vector<std::string> PathTypeItems = {"Street", "Sidewalk", "Railroad"};
const std::vector<std::string> PathDirectionItems = {"Forward", "Reverse", "Both"};
const std::vector<std::string> BlinkerItems = {"No", "Straight", "Left", "Right"};
const char* const NoTrafficLightItem = "<none>";

namespace {

constexpr int LengthDecimals = 3;
constexpr int AngleDecimals = 2;

std::string LengthText(float value) {
  return FloatToStrFixed(value, LengthDecimals);
}

std::string AngleText(float value) {
  return FloatToStrFixed(value, AngleDecimals);
}

int ItemOf(long long value, size_t itemCount) {
  return value >= 0 && value < static_cast<long long>(itemCount) ? static_cast<int>(value) : -1;
}

bool HasItem(int index, size_t itemCount) {
  return index >= 0 && static_cast<size_t>(index) < itemCount;
}

// One number field: `shown` is the text the stored value is shown with.
void StoreNumber(const std::string& text, const std::string& shown, float& value) {
  if (text == shown) return;
  value = StrToFloat32(text);
}

struct TNumberField {
  std::string TPathFields::*Text;
  float* (*Value)(TObjectPathInfo&);
  std::string (*Format)(float);
};

// In the order the store runs; a failing field stops it there.
const TNumberField NumberFields[] = {
    {&TPathFields::Edit1, [](TObjectPathInfo& p) { return &p.StartPos.x; }, LengthText},
    {&TPathFields::Edit2, [](TObjectPathInfo& p) { return &p.StartPos.z; }, LengthText},
    {&TPathFields::Edit3, [](TObjectPathInfo& p) { return &p.StartPos.y; }, LengthText},
    {&TPathFields::Edit5, [](TObjectPathInfo& p) { return &p.Heading; }, AngleText},
    {&TPathFields::Edit6, [](TObjectPathInfo& p) { return &p.Length; }, LengthText},
    {&TPathFields::Edit7, [](TObjectPathInfo& p) { return &p.Radius; }, LengthText},
    {&TPathFields::Edit14, [](TObjectPathInfo& p) { return &p.PathWidth; }, LengthText},
    {&TPathFields::Edit15, [](TObjectPathInfo& p) { return &p.GradeStart; }, LengthText},
    {&TPathFields::Edit16, [](TObjectPathInfo& p) { return &p.GradeEnd; }, LengthText},
};

}  // namespace

std::string PathAngleText(const TObjectPathInfo& path) {
  if (path.Radius == 0) return "0";
  return AngleText(RadToDeg(std::fabs(path.Length / path.Radius)));
}

TPathFields PathToFields(const TObjectPathInfo& path, int index,
                         const std::vector<std::string>& trafficLightNames) {
  TPathFields fields;
  fields.Edit4 = IntToStr(index);
  TObjectPathInfo shown = path;
  for (const TNumberField& field : NumberFields) fields.*(field.Text) = field.Format(*field.Value(shown));
  fields.Edit17 = PathAngleText(path);
  fields.ComboBox1 = ItemOf(path.PathType, PathTypeItems.size());
  fields.ComboBox2 = ItemOf(path.PathDirection, PathDirectionItems.size());
  fields.ComboBox3 = ItemOf(path.Blinker, BlinkerItems.size());
  fields.ComboBox4Items.push_back(NoTrafficLightItem);
  fields.ComboBox4Items.insert(fields.ComboBox4Items.end(), trafficLightNames.begin(),
                               trafficLightNames.end());
  fields.ComboBox4 = ItemOf(static_cast<long long>(path.TrafficLight) + 1, fields.ComboBox4Items.size());
  fields.CheckBox2 = path.CrossingProblem;
  return fields;
}

TFieldStore StoreFields(const TObjectPathInfo& stored, const TPathFields& fields) {
  TFieldStore result{stored, ""};
  TObjectPathInfo& path = result.Path;
  for (const TNumberField& field : NumberFields) {
    float& value = *field.Value(path);
    try {
      StoreNumber(fields.*(field.Text), field.Format(value), value);
    } catch (const EConvertError& error) {
      result.Error = error.what();
      return result;
    }
  }
  if (HasItem(fields.ComboBox1, PathTypeItems.size())) path.PathType = static_cast<uint8_t>(fields.ComboBox1);
  if (HasItem(fields.ComboBox2, PathDirectionItems.size()))
    path.PathDirection = static_cast<uint8_t>(fields.ComboBox2);
  if (HasItem(fields.ComboBox3, BlinkerItems.size())) path.Blinker = static_cast<uint8_t>(fields.ComboBox3);
  if (HasItem(fields.ComboBox4, fields.ComboBox4Items.size())) path.TrafficLight = fields.ComboBox4 - 1;
  path.CrossingProblem = fields.CheckBox2;
  return result;
}

}  // namespace zarv::tools::objedit
