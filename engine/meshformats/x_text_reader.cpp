/*
 * Parses .x values strictly and moves a cursor through the text. ParseXFloat and ParseXInt accept
 * only a complete, in-range number and otherwise throw EXMalformedNumber, which the callers let
 * end the reading. TXTextReader::ReadUntil is the one scanning loop: ReadValue trims its result,
 * Skip drops it, and ReadFloat, ReadInt and ReadCount parse it. A returned view points into the
 * text, or into scratch_ when a comment split the value, and may change with the next read.
 */
#include "engine/meshformats/x_text_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zarv::engine {

namespace {

bool IsXTrimmed(char c) {
  // Quotes count as padding, so a quoted string loses its quotes along with the blanks around it.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowMalformed(std::string_view text, const char* what) {
  throw EXMalformedNumber("'" + std::string(text) + "' is not a valid " + what);
}

// Index of the first character after the digits starting at `i`.
size_t SkipDigits(std::string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The decimal exponent of the leading non-zero digit of a well-formed number without
// a leading '+' (0 for a zero value); the exponent part saturates.
long long DecimalMagnitude(std::string_view text) {
  // Examples: "12.5e3" has two integer digits, its first non-zero digit at index 0 and exponent 3,
  // giving 2 - 1 - 0 + 3 = 4; "0.001" gives 1 - 1 - 3 = -3.
  size_t i = text[0] == '-' ? 1 : 0;
  long long intDigits = 0;
  long long digitIndex = 0;
  long long firstNonZero = -1;
  bool afterPoint = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      afterPoint = true;
      continue;
    }
    if (!afterPoint) ++intDigits;
    if (firstNonZero < 0 && text[i] != '0') firstNonZero = digitIndex;
    ++digitIndex;
  }
  if (firstNonZero < 0) return 0;
  long long exponent = 0;
  if (i < text.size()) {
    size_t j = i + 1;
    bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // Capping at 10^9 keeps a very long exponent from overflowing while its sign still decides the
    // result.
    for (; j < text.size(); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000000LL);
    if (negative) exponent = -exponent;
  }
  return intDigits - 1 - firstNonZero + exponent;
}

}  // namespace

std::string_view TrimXValue(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsXTrimmed(text[begin])) ++begin;
  while (end > begin && IsXTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

float ParseXFloat(std::string_view text) {
  // The shape is checked before from_chars: optional sign, digits, optional point and digits with
  // at least one digit in all, optional exponent with digits, nothing after. So ".5" and "5."
  // pass, while "", "-", "1e" and "inf" throw.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t intEnd = SkipDigits(text, i);
  bool digits = intEnd > i;
  i = intEnd;
  if (i < text.size() && text[i] == '.') {
    size_t fracEnd = SkipDigits(text, i + 1);
    digits = digits || fracEnd > i + 1;
    i = fracEnd;
  }
  if (!digits) ThrowMalformed(text, "float value");
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expEnd = SkipDigits(text, j);
    if (expEnd == j) ThrowMalformed(text, "float value");
    i = expEnd;
  }
  if (i != text.size()) ThrowMalformed(text, "float value");

  // from_chars takes no leading '+'.
  size_t first = text[0] == '+' ? 1 : 0;
  double value = 0;
  auto [end, error] = std::from_chars(text.data() + first, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Beyond the double range: a value too small to hold reads as zero, a large one fails.
    if (DecimalMagnitude(text.substr(first)) > 0) ThrowMalformed(text, "float value");
    // The sign of an underflowed value is kept: "-1e-400" reads as -0.
    value = text[0] == '-' ? -0.0 : 0.0;
  } else if (error != std::errc() || end != text.data() + text.size()) {
    ThrowMalformed(text, "float value");
  }
  // The value fits a double but may not fit a float: "1e39" parses and then throws here.
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    ThrowMalformed(text, "float value");
  return static_cast<float>(value);
}

// One pass over the digits: indices and counts are most of a mesh's numbers.
int32_t ParseXInt(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
  if (i == text.size()) ThrowMalformed(text, "integer value");
  // Limit is 2147483648, allowed only as "-2147483648"; checking after each digit keeps value far
  // inside the int64 range.
  constexpr int64_t Limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) ThrowMalformed(text, "integer value");
    value = value * 10 + (text[i] - '0');
    if (value > Limit) ThrowMalformed(text, "integer value");
  }
  if (!negative && value == Limit) ThrowMalformed(text, "integer value");
  return static_cast<int32_t>(negative ? -value : value);
}

char TXTextReader::ReadUntil(const TXStopSet& stops, std::string_view& text, bool skipLeading) {
  const char* data = text_.data();
  const size_t end = text_.size();
  // Returned when the text ends without a stop: '#' if no leading stop was skipped, otherwise the
  // last one skipped.
  char result = '#';
  bool split = false;  // a comment split the kept characters: they are in scratch_
  size_t start = pos_;
  while (pos_ < end) {
    const uint8_t kind = stops.Kind(static_cast<unsigned char>(data[pos_]));
    if (kind == TXStopSet::Plain) {
      ++pos_;
      continue;
    }
    if (kind == TXStopSet::Slash) {
      // A '/' opens a comment only when another '/' follows; the comment runs to the next CR or
      // the end of the text, and the characters before it are kept in scratch_.
      if (pos_ + 1 < end && data[pos_ + 1] == '/') {
        if (!split) scratch_.clear();
        scratch_.append(data + start, pos_ - start);
        split = true;
        const void* cr = std::memchr(data + pos_ + 2, '\r', end - pos_ - 2);
        pos_ = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : end;
        start = pos_;
      } else {
        ++pos_;
      }
      continue;
    }
    const char stop = data[pos_];
    // Characters kept before a comment count as kept, so a stop after them ends the value instead
    // of being skipped.
    const bool nothingKept = pos_ == start && (!split || scratch_.empty());
    // With skipLeading, a stop with nothing before it is consumed and the scan starts again after
    // it.
    if (skipLeading && nothingKept) {
      result = stop;
      ++pos_;
      start = pos_;
      continue;
    }
    if (split) {
      scratch_.append(data + start, pos_ - start);
      text = scratch_;
    } else {
      text = std::string_view(data + start, pos_ - start);
    }
    // The stop character is consumed; the caller learns which one it was from the return value.
    ++pos_;
    return stop;
  }
  if (split) {
    scratch_.append(data + start, pos_ - start);
    text = scratch_;
  } else {
    text = std::string_view(data + start, pos_ - start);
  }
  return result;
}

std::string_view TXTextReader::ReadValue(const TXStopSet& stops, bool skipLeading) {
  std::string_view text;
  ReadUntil(stops, text, skipLeading);
  return TrimXValue(text);
}

void TXTextReader::Skip(const TXStopSet& stops, bool skipLeading) {
  std::string_view text;
  ReadUntil(stops, text, skipLeading);
}

float TXTextReader::ReadFloat(const TXStopSet& stops, bool skipLeading) {
  return ParseXFloat(ReadValue(stops, skipLeading));
}

int32_t TXTextReader::ReadInt(const TXStopSet& stops) {
  return ParseXInt(ReadValue(stops));
}

int32_t TXTextReader::ReadCount(const TXStopSet& stops, int minimumChars) {
  // Example: 1000 vectors at six characters each need at least 5999 characters after the count;
  // the product is formed in 64 bits, so a large count cannot wrap.
  std::string_view text = ReadValue(stops);
  int32_t count = ParseXInt(text);
  // The last entry may end at the end of the text without its separator.
  if (count < 0 || (count > 0 && static_cast<uint64_t>(count) * minimumChars - 1 > Remaining()))
    throw EXMalformedNumber("The count " + std::string(text) + " does not fit the text that follows");
  return count;
}

}  // namespace zarv::engine
