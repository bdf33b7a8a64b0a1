/*
 * Single-byte string helpers for the loaders and programs: searching texts and lists, padding and
 * time formatting, cleaning file names, trimming and splitting at CR LF. Each function stands
 * alone, except that FormatTimeOfDay pads through IntToStrPadded and ReadTextFiles reads through
 * the platform file helpers. FindString and CopyRange count positions from 1, while IndexOfNoCase
 * returns a 0-based list index.
 */
#include "engine/foundation/strings.h"

#include <cmath>

#include "engine/foundation/namespaces.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

int FindString(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 1;
  const size_t pos = text.find(pattern);
  // The 0-based find result is turned into a 1-based position: "abcab" searched for "ca" is found
  // at 2 and returned as 3.
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos) + 1;
}

std::string StripPrefixNoCase(std::string_view text, std::string_view prefix) {
  // An empty result comes both from a missing prefix and from a text equal to the prefix, so the
  // result alone does not tell the two apart.
  if (text.size() < prefix.size() || !SameTextNoCase(text.substr(0, prefix.size()), prefix)) return {};
  return std::string(text.substr(prefix.size()));
}

bool IsInList(std::string_view text, const std::vector<std::string>& list) {
  for (const auto& entry : list) {
    // The match is exact and case-sensitive, unlike IndexOfNoCase.
    if (entry == text) return true;
  }
  return false;
}

int IndexOfNoCase(const std::vector<std::string>& list, std::string_view text) {
  // An empty text never matches, even when the list holds an empty entry.
  if (text.empty()) return -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (SameTextNoCase(list[i], text)) return static_cast<int>(i);
  }
  return -1;
}

std::string IntToStrPadded(long long number, int width) {
  std::string text = std::to_string(number);
  // The zeros go at the very front, before any sign: -5 with width 3 becomes "0-5". A text already
  // as wide as width is left as it is.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

std::string FormatTimeOfDay(bool wrapDay, double seconds) {
  // Only one day is taken off, and only above 86400, so 86400 itself reaches hour 24.
  if (seconds > 86400) seconds -= 86400;
  long long hours = static_cast<long long>(std::trunc(seconds / 3600));
  // nearbyint rounds halves to even in the default rounding mode.
  long long minutes = static_cast<long long>(std::nearbyint(seconds / 60)) - 60 * hours;
  // Rounding can reach 60 minutes. For 3599.6 s, hours is 0 and minutes is nearbyint(59.99) = 60,
  // which this loop carries into "01:00".
  while (minutes > 59) {
    minutes -= 60;
    ++hours;
  }
  // With wrapDay, 86400 s reads "00:00" instead of "24:00".
  if (wrapDay) {
    while (hours > 23) hours -= 24;
  }
  return IntToStrPadded(hours, 2) + ":" + IntToStrPadded(minutes, 2);
}

bool SanitizeFileName(std::string& text, char replacement, bool allowPath) {
  bool unchanged = true;
  for (char& c : text) {
    const bool always = c == '/' || c == '?' || c == '*' || c == '"' || c == '<' || c == '>' || c == '|';
    // Backslash and colon separate paths, so they are kept only when allowPath is set.
    const bool pathChar = c == '\\' || c == ':';
    if (always || (pathChar && !allowPath)) {
      c = replacement;
      unchanged = false;
    }
  }
  return unchanged;
}

std::string CopyRange(std::string_view text, int from, int to) {
  // The length check uses the larger of from and to before from is clamped. For "abcdef", (2, 4)
  // gives "bcd", (0, 3) gives "abc" and (5, 7) gives "".
  if (static_cast<long long>(text.size()) < std::max(from, to)) return {};
  if (from < 1) from = 1;
  if (to < from) return {};
  return std::string(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

std::string TrimQuotes(std::string_view text) {
  // Quotes are stripped in the same run as blanks, so ` "a b" ` becomes a b and `""x` becomes x.
  // Quotes inside the text stay.
  auto strip = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"'; };
  size_t begin = 0, end = text.size();
  while (begin < end && strip(text[begin])) ++begin;
  while (end > begin && strip(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Trim(std::string_view text) {
  // The byte is compared as unsigned, so bytes above 127 count as text, not as blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

void ReadTextFiles(std::vector<std::string>& lines, const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::vector<std::string> fileLines;
    // A missing or unreadable file is skipped without notice. fileLines is fresh for each file,
    // and the insert is never reached after a failed read.
    if (!FileExists(path) || !ReadTextLines(path, fileLines)) continue;
    lines.insert(lines.end(), fileLines.begin(), fileLines.end());
  }
}

void CopyStringList(const std::vector<std::string>& source, std::vector<std::string>& destination) {
  // Whatever destination held before is replaced.
  destination = source;
}

std::vector<std::string> SplitAtCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    // Only CR LF splits a line; a lone CR or LF stays inside its line. "a\r\nb" gives a and b,
    // "a\r\n" gives a and an empty line, and "" gives one empty line.
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace zarv::engine
