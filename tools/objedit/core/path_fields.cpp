/*
 * Moves values between a crossing path and the texts and box indexes of the Path Edit tab. One
 * table ties each stored number field to its text member, a function giving its value, its
 * formatter and its label. PathToFields fills the texts through that table, and StoreFields reads
 * them back in table order. The angle has a text but no stored value: it is derived from length
 * and radius, and StoreFields never reads it. An unchanged text is recognised by comparing it to
 * the formatted value, so rounding for display never alters a stored number.
 */
#include "tools/objedit/core/path_fields.h"

#include <cmath>
#include <cstdint>

#include "engine/foundation/numbers.h"

namespace zarv::tools::objedit {

using namespace zarv::engine;

// Item positions equal the stored byte values, so a combo index is the value itself.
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

// A value with no item gives -1, which selects nothing.
int ItemOf(long long value, size_t itemCount) {
  return value >= 0 && value < static_cast<long long>(itemCount) ? static_cast<int>(value) : -1;
}

bool HasItem(int index, size_t itemCount) {
  return index >= 0 && static_cast<size_t>(index) < itemCount;
}

struct TNumberField {
  TPathNumberField Field;
  std::string TPathFields::*Text;
  // The accessor takes a non-const path, so readers copy the path before asking it for a value. In
  // the table, the "Start y" text maps to the stored z coordinate and "Start z" to y.
  float* (*Value)(TObjectPathInfo&);
  std::string (*Format)(float);
  const char* Label;
};

// In the order the store runs; a failing field stops it there.
const TNumberField NumberFields[] = {
    {TPathNumberField::X, &TPathFields::Edit1, [](TObjectPathInfo& p) { return &p.StartPos.x; }, LengthText,
     "Start x"},
    {TPathNumberField::Y, &TPathFields::Edit2, [](TObjectPathInfo& p) { return &p.StartPos.z; }, LengthText,
     "Start y"},
    {TPathNumberField::Z, &TPathFields::Edit3, [](TObjectPathInfo& p) { return &p.StartPos.y; }, LengthText,
     "Start z"},
    {TPathNumberField::Heading, &TPathFields::Edit5, [](TObjectPathInfo& p) { return &p.Heading; }, AngleText,
     "Start Hdg"},
    {TPathNumberField::Length, &TPathFields::Edit6, [](TObjectPathInfo& p) { return &p.Length; }, LengthText,
     "Length"},
    {TPathNumberField::Radius, &TPathFields::Edit7, [](TObjectPathInfo& p) { return &p.Radius; }, LengthText,
     "Radius"},
    {TPathNumberField::Width, &TPathFields::Edit14, [](TObjectPathInfo& p) { return &p.PathWidth; },
     LengthText, "Width"},
    {TPathNumberField::GradeStart, &TPathFields::Edit15, [](TObjectPathInfo& p) { return &p.GradeStart; },
     LengthText, "Grad. Strt."},
    {TPathNumberField::GradeEnd, &TPathFields::Edit16, [](TObjectPathInfo& p) { return &p.GradeEnd; },
     LengthText, "Grad. End"},
};

// The stored field of `field`; null for Angle, which no single value holds.
const TNumberField* StoredNumberField(TPathNumberField field) {
  for (const TNumberField& number : NumberFields) {
    if (number.Field == field) return &number;
  }
  return nullptr;
}

const char* FieldLabel(TPathNumberField field) {
  const TNumberField* number = StoredNumberField(field);
  return number ? number->Label : "Angle";
}

// One number field: a text the user did not change keeps the exact stored value.
void StoreNumber(const TNumberField& field, const std::string& text, float& value) {
  // A stored 1.23456 is shown as 1.235 and stays 1.23456 when that text comes back unchanged.
  if (text == field.Format(value)) return;
  const float typed = StrToFloat32(text);
  const std::string rangeError = PathFieldRangeError(field.Field, typed, text);
  // Range errors are thrown as conversion errors, so StoreFields handles them and bad text in one
  // catch.
  if (!rangeError.empty()) throw EConvertError(rangeError);
  value = typed;
}

}  // namespace

// This is the order of the tab's fields, with Angle between Radius and Width; NumberFields has no
// Angle entry.
const TPathNumberField PathNumberFields[10] = {TPathNumberField::X,          TPathNumberField::Y,
                                               TPathNumberField::Z,          TPathNumberField::Heading,
                                               TPathNumberField::Length,     TPathNumberField::Radius,
                                               TPathNumberField::Angle,      TPathNumberField::Width,
                                               TPathNumberField::GradeStart, TPathNumberField::GradeEnd};

std::string TPathFields::*FieldText(TPathNumberField field) {
  const TNumberField* number = StoredNumberField(field);
  // The angle's text lives in Edit17.
  return number ? number->Text : &TPathFields::Edit17;
}

std::string StoredFieldText(const TObjectPathInfo& path, TPathNumberField field) {
  const TNumberField* number = StoredNumberField(field);
  if (!number) return PathAngleText(path);
  TObjectPathInfo shown = path;
  return number->Format(*number->Value(shown));
}

bool FieldChanged(const TObjectPathInfo& path, TPathNumberField field, const std::string& text) {
  return text != StoredFieldText(path, field);
}

bool FieldStillToApply(const TObjectPathInfo& path, TPathNumberField field, const std::string& text) {
  // Texts that cannot be stored count as still to apply, since an apply would leave them
  // unapplied.
  if (!FieldChanged(path, field, text)) return false;
  double typed = 0;
  if (!TryStrToFloat(text, typed)) return true;
  const float value = static_cast<float>(typed);
  if (!PathFieldRangeError(field, value, text).empty()) return true;
  const TNumberField* number = StoredNumberField(field);
  // The typed angle is formatted by its size, because PathAngleText drops the sign: a typed -90
  // counts as applied once the path shows 90.00.
  if (!number) {
    // The angle is not stored: it has reached the path when the path's angle shows as it.
    return StoredFieldText(path, field) != AngleText(std::fabs(value));
  }
  TObjectPathInfo stored = path;
  // The comparison is made as a float, the precision the path stores.
  return *number->Value(stored) != value;
}

std::string PathFieldRangeError(TPathNumberField field, float value, const std::string& text) {
  const std::string label = FieldLabel(field);
  // This check runs first for every field, including those with no range.
  if (!std::isfinite(value)) return label + ": a path cannot hold a number that is not finite.";
  // A length of exactly 0 is refused; MaxPathLength itself is allowed.
  if (field == TPathNumberField::Length && !(value > 0 && value <= MaxPathLength)) {
    return label + ": " + text + " is not a length a path can have (above 0, at most " +
           FloatToStrFixed(MaxPathLength, 0) + " m).";
  }
  // Radius 0 means straight; any other radius needs a size of at least MinPathRadius, with either
  // sign.
  if (field == TPathNumberField::Radius && value != 0 && std::fabs(value) < MinPathRadius) {
    return label + ": " + text + " is not a radius a path can have (0 for a straight path, else at least " +
           FloatToStrFixed(MinPathRadius, 2) + " m either way).";
  }
  return {};
}

std::string PathAngleText(const TObjectPathInfo& path) {
  // A straight path shows "0" without decimals.
  if (path.Radius == 0) return "0";
  // Example: length 157.08 on radius -100 is 1.5708 rad either way, shown as 90.00.
  return AngleText(RadToDeg(std::fabs(path.Length / path.Radius)));
}

TPathFields PathToFields(const TObjectPathInfo& path, int index,
                         const std::vector<std::string>& trafficLightNames) {
  TPathFields fields;
  fields.Edit4 = IntToStr(index);
  for (const TPathNumberField field : PathNumberFields)
    fields.*FieldText(field) = StoredFieldText(path, field);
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
      StoreNumber(field, fields.*(field.Text), value);
    } catch (const EConvertError& error) {
      result.Error = error.what();
      // The first failure returns the partly stored path at once, so combo and checkbox changes
      // are not stored after a bad number.
      return result;
    }
  }
  // An index with no item, such as -1, leaves the stored value as it was.
  if (HasItem(fields.ComboBox1, PathTypeItems.size())) path.PathType = static_cast<uint8_t>(fields.ComboBox1);
  if (HasItem(fields.ComboBox2, PathDirectionItems.size()))
    path.PathDirection = static_cast<uint8_t>(fields.ComboBox2);
  if (HasItem(fields.ComboBox3, BlinkerItems.size())) path.Blinker = static_cast<uint8_t>(fields.ComboBox3);
  if (HasItem(fields.ComboBox4, fields.ComboBox4Items.size())) path.TrafficLight = fields.ComboBox4 - 1;
  path.CrossingProblem = fields.CheckBox2;
  return result;
}

}  // namespace zarv::tools::objedit
