// Number parsing and formatting for content files and number fields, independent of the
// user's locale: the separator given (content files and fields use '.') is the only one
// accepted and written.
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

// The decimal separator of content files and number fields.
constexpr char ContentDecimalSeparator = '.';

// Optional leading and trailing blanks, optional sign, digits with at most one separator
// (digits on at least one side), optional exponent e/E with optional sign and digits.
// Throws EConvertError "'<text>' ist kein gültiger Gleitkommawert".
double StrToFloat(std::string_view text, char decimalSeparator = ContentDecimalSeparator);
float StrToFloat32(std::string_view text, char decimalSeparator = ContentDecimalSeparator);
bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator = ContentDecimalSeparator);

// Optional leading blanks, optional sign, decimal digits, or hex after '$', '0x' or '0X';
// must fit 32 bits. Throws EConvertError "'<text>' ist kein gültiger Integerwert".
int StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);

std::string ConvertErrorFloatText(std::string_view text);
std::string ConvertErrorIntText(std::string_view text);

// Shortest text that reads back to the same value ("1.5", "-0.25", "3").
std::string FloatToStr(double value, char decimalSeparator = ContentDecimalSeparator);
// Fixed number of decimals, rounded half away from zero like the classic Format('%.3f').
std::string FloatToStrFixed(double value, int decimals, char decimalSeparator = ContentDecimalSeparator);
std::string IntToStr(long long value);

}  // namespace zarv::engine
