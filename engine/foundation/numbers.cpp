/*
 * Converts between text and numbers with a chosen decimal separator; the Str functions throw
 * EConvertError when the text is not a number. Float parsing first checks the text and rewrites it
 * into the plain form std::from_chars accepts, then parses it. Integer parsing is done by hand and
 * also accepts hex after '$' or '0x'. Output goes through std::to_chars and is then reshaped as
 * text. Fixed formatting rounds halves away from zero, and the general format gives fifteen
 * significant digits, switching to exponent notation for very large or very small values.
 */
#include "engine/foundation/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zarv::engine {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Checks the float syntax and returns the number in the form std::from_chars reads:
// no '+', '.' as separator, no blanks. Empty when the text is not a number.
std::string NormalizedFloatText(std::string_view text, char decimalSeparator) {
  // Only spaces are trimmed; a tab or other blank makes the text invalid.
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  std::string out;
  // A leading '+' is dropped, as from_chars rejects it.
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < end && IsDigit(text[i])) out += text[i++], ++digits;
  if (i < end && text[i] == decimalSeparator) {
    out += '.';
    ++i;
    while (i < end && IsDigit(text[i])) out += text[i++], ++digits;
  }
  // Digits on either side of the separator count, so "5", ".5" and "5." are numbers but "." and
  // "-" are not.
  if (digits == 0) return {};
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') out += '-';
      ++i;
    }
    size_t expDigits = 0;
    while (i < end && IsDigit(text[i])) out += text[i++], ++expDigits;
    // An exponent marker needs at least one digit: "1e" and "1e+" are rejected.
    if (expDigits == 0) return {};
  }
  // Anything left over makes the whole text invalid. For example, with ',' as separator, "1.5"
  // stops at '.' and gives empty.
  if (i != end) return {};
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Rounds a plain decimal digit string (no sign, '.' inside) at `decimals` places,
// halves away from zero.
std::string RoundDecimalText(const std::string& digits, int decimals) {
  const size_t dot = digits.find('.');
  std::string intPart = digits.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  // Pads with zeros so that frac[decimals] exists: "2.5" at 0 decimals looks at '5', and "2" at 1
  // decimal looks at '0'.
  frac.resize(std::max<size_t>(frac.size(), static_cast<size_t>(decimals) + 1), '0');
  // Only the first dropped digit decides, which is enough because the input carries 30 extra
  // correctly rounded digits. For example 0.125 at 2 decimals gives kept "012", which becomes
  // "013" and then "0.13".
  const bool roundUp = frac[decimals] >= '5';
  std::string kept = intPart + frac.substr(0, decimals);
  if (roundUp) {
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[k] == '9') kept[k--] = '0';
    if (k >= 0) {
      ++kept[k];
    } else {
      kept.insert(kept.begin(), '1');
    }
  }
  const size_t intLen = kept.size() - decimals;
  std::string result = kept.substr(0, intLen);
  if (decimals > 0) result += '.' + kept.substr(intLen);
  return result;
}

}  // namespace

std::string ConvertErrorFloatText(std::string_view text) {
  return "'" + std::string(text) + "' ist kein g\xFCltiger Gleitkommawert";
}

std::string ConvertErrorIntText(std::string_view text) {
  return "'" + std::string(text) + "' ist kein g\xFCltiger Integerwert";
}

bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator) {
  const std::string normal = NormalizedFloatText(text, decimalSeparator);
  if (normal.empty()) return false;
  double parsed = 0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
  if (result.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is not a number we can hold.
    const size_t e = normal.find('e');
    // Only a '-' after the 'e' counts, so "-1e-999" reads as 0 while "-1e999" and "1e999" fail.
    if (e != std::string::npos && normal.find('-', e) != std::string::npos) {
      value = 0;
      return true;
    }
    return false;
  }
  // Also rejects a partial parse and any non-finite result, so value is written only on success.
  if (result.ec != std::errc() || result.ptr != normal.data() + normal.size() || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

double StrToFloat(std::string_view text, char decimalSeparator) {
  double value = 0;
  if (!TryStrToFloat(text, value, decimalSeparator)) throw EConvertError(ConvertErrorFloatText(text));
  return value;
}

float StrToFloat32(std::string_view text, char decimalSeparator) {
  const double value = StrToFloat(text, decimalSeparator);
  // Doubles beyond float range, such as 1e39, throw instead of becoming infinity. Values too small
  // for a float still convert, towards zero.
  if (std::fabs(value) > std::numeric_limits<float>::max()) throw EConvertError(ConvertErrorFloatText(text));
  return static_cast<float>(value);
}

bool TryStrToInt(std::string_view text, int& value) {
  // Leading spaces are skipped but trailing ones are not, so "12 " fails.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // The hex prefix comes after the sign, so "-$10" gives magnitude 16 and then -16.
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // An empty text, a lone sign or a bare prefix has no digits and fails here.
  if (i >= text.size()) return false;
  unsigned long long magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Stops as soon as the magnitude passes 32 bits, so the unsigned long long itself cannot
    // overflow.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  long long signedValue = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  if (base == 16) {
    // Hex writes the 32 bits, so $FFFFFFFF is -1.
    value = static_cast<int>(static_cast<uint32_t>(signedValue));
    return true;
  }
  // Decimal text must fit int: "2147483648" fails while "-2147483648" is accepted.
  if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(signedValue);
  return true;
}

int StrToInt(std::string_view text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(ConvertErrorIntText(text));
  return value;
}

std::string FloatToStrFixed(double value, int decimals, char decimalSeparator) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  if (decimals < 0) decimals = 0;
  // Far more digits than asked, correctly rounded, then rounded again by hand so that
  // halves go away from zero.
  char buffer[512];
  // Formatting the absolute value keeps the sign out of RoundDecimalText; it is put back
  // afterwards.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                    std::chars_format::fixed, decimals + 30);
  std::string text = RoundDecimalText(std::string(buffer, result.ptr), decimals);
  // A value that rounds to zero loses its sign, so -0.004 at 2 decimals gives "0.00", not "-0.00".
  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !allZero) text.insert(text.begin(), '-');
  if (decimalSeparator != '.') {
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text[dot] = decimalSeparator;
  }
  return text;
}

std::string FloatToStr(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  if (value == 0) return "0";
  // 15 significant digits, like the classic general format.
  char buffer[64];
  // Scientific format with 14 fraction digits yields 15 rounded significant digits. The digit
  // string and exponent are then taken apart and laid out by hand.
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, 14);
  std::string sci(buffer, result.ptr);
  const size_t e = sci.find('e');
  int exponent = 0;
  // Skips a '+' after 'e', since from_chars does not accept one.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  const bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (IsDigit(sci[i])) digits += sci[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  const std::string sep(1, decimalSeparator);
  // E notation has no '+' and no padding: 1e20 gives "1E20", and 1.5e-7 gives "1.5E-7".
  if (exponent < -5 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += sep + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // Small values get leading zeros: 0.00123 has exponent -3 and digits "123", giving "0", the
    // separator, "00" and then "123".
    out += "0" + sep + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    // Integral values are padded with zeros and get no separator: 1200 has digits "12" and
    // exponent 3, so four integer digits, "1200".
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + sep + digits.substr(intDigits);
    }
  }
  return out;
}

std::string IntToStr(long long value) {
  return std::to_string(value);
}

}  // namespace zarv::engine
