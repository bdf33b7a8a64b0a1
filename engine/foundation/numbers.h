// Number parsing and formatting for content files and number fields, independent of the
// user's locale: the process-wide DecimalSeparator is the only separator accepted.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zarv::engine {

// The conversion error of the number parsers. what() is the message, Windows-1252.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// The process-wide decimal separator, '.' at start. Programs set it to '.' before loading.
extern char DecimalSeparator;

// Optional leading and trailing blanks, optional sign, digits with at most one separator
// (digits on at least one side), optional exponent e/E with optional sign and digits.
// Throws EConvertError "'<text>' ist kein gültiger Gleitkommawert".
double StrToFloat(std::string_view text);
float StrToFloat32(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// Optional leading blanks, optional sign, decimal digits, or hex after '$', '0x' or '0X';
// must fit 32 bits. Throws EConvertError "'<text>' ist kein gültiger Integerwert".
int StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);

std::string ConvertErrorFloatText(std::string_view text);
std::string ConvertErrorIntText(std::string_view text);

// Shortest text that reads back to the same value, '.' as separator ("1.5", "-0.25", "3").
std::string FloatToStr(double value);
// Fixed number of decimals, '.' as separator, rounded half away from zero like the
// classic Format('%.3f').
std::string FloatToStrFixed(double value, int decimals);
std::string IntToStr(long long value);

}  // namespace zarv::engine
