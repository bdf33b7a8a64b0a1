// The character reader under the .x text parser: one forward position in the file text,
// one primitive (ReadUntil) that reads up to a set of stop characters, and the number
// parsing built on it.
//
// "//" starts a comment that runs to the next carriage return (not a line feed: files
// with LF-only line ends have their comments run to the end of the text). Comment
// characters are dropped wherever they occur, also inside quoted names. "#" comments
// are not recognised.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zarv::engine {

// Thrown when a value that must be a number is not one; it ends the reading of the file.
class EXMalformedNumber : public std::runtime_error {
 public:
  explicit EXMalformedNumber(const std::string& message) : std::runtime_error(message) {}
};

// A set of stop characters as a lookup table.
class TXStopSet {
 public:
  constexpr explicit TXStopSet(std::string_view stops) : kind_{} {
    for (char c : stops) kind_[static_cast<unsigned char>(c)] = Stop;
    kind_[static_cast<unsigned char>('/')] = Slash;  // never a stop character
  }
  constexpr uint8_t Kind(unsigned char c) const { return kind_[c]; }
  constexpr bool Contains(char c) const { return kind_[static_cast<unsigned char>(c)] == Stop; }

  static constexpr uint8_t Plain = 0;
  static constexpr uint8_t Stop = 1;
  static constexpr uint8_t Slash = 2;

 private:
  std::array<uint8_t, 256> kind_;
};

// Blanks, tabs, CR, LF and double quotes off both ends.
std::string_view TrimXValue(std::string_view text);

// Decimal float with '.' as separator: optional sign, digits with at most one point
// (digits on at least one side), optional exponent. Throws EXMalformedNumber, also for
// values beyond the float range.
float ParseXFloat(std::string_view trimmed);
// Decimal integer with optional sign that fits 32 bits. Throws EXMalformedNumber.
int32_t ParseXInt(std::string_view trimmed);

class TXTextReader {
 public:
  explicit TXTextReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return AtEnd() ? 0 : text_.size() - pos_; }
  void SetPosition(size_t pos) { pos_ = pos < text_.size() ? pos : text_.size(); }

  // Reads characters into `text` until one of `stops`, which is consumed and returned.
  // With `skipLeading`, stop characters before the first kept character are passed
  // over (the last one is remembered as the result). At the end of the text the result
  // is '#' (or a passed-over stop character). `text` stays valid until the next read.
  char ReadUntil(const TXStopSet& stops, std::string_view& text, bool skipLeading = false);

  // ReadUntil, then trimmed.
  std::string_view ReadValue(const TXStopSet& stops, bool skipLeading = false);
  void Skip(const TXStopSet& stops, bool skipLeading = false);
  float ReadFloat(const TXStopSet& stops, bool skipLeading = false);
  int32_t ReadInt(const TXStopSet& stops);
  // A count of entries that follow, each written with at least `minimumChars`
  // characters (a value and its separator). It must be 0 or more, and a count the
  // characters left cannot hold would run into the end of the text anyway: it is
  // malformed at once, before anything is sized to it.
  int32_t ReadCount(const TXStopSet& stops, int minimumChars);

 private:
  std::string_view text_;
  size_t pos_ = 0;
  std::string scratch_;  // the kept characters when a comment split them
};

}  // namespace zarv::engine
