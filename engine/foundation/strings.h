// Small string helpers used by the loaders and programs. Texts are single-byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarv::engine {

// 1-based position of the first occurrence (case-sensitive); -1 when none; 1 for "".
int FindString(std::string_view text, std::string_view pattern);
// The rest after `prefix` when `text` begins with it (ignoring case), else "".
std::string StripPrefixNoCase(std::string_view text, std::string_view prefix);
bool IsInList(std::string_view text, const std::vector<std::string>& list);
// 0-based index of the first entry equal ignoring case; -1 when none or `text` is empty.
int IndexOfNoCase(const std::vector<std::string>& list, std::string_view text);
// Zeros in front (before a minus sign too) up to `width` characters.
std::string IntToStrPadded(long long number, int width);
// "hh:mm" of a time of day in seconds.
std::string FormatTimeOfDay(bool wrapDay, double seconds);
// Replaces / ? * " < > | (and \ : unless allowPath); true when nothing was replaced.
bool SanitizeFileName(std::string& text, char replacement, bool allowPath);
// Characters at the 1-based positions from..to; empty when the text is shorter than the
// larger position; from below 1 counts as 1.
std::string CopyRange(std::string_view text, int from, int to);
// Removes blanks, tabs, CR, LF and double quotes from both ends.
std::string TrimQuotes(std::string_view text);
// Appends the lines of every existing file in order.
void ReadTextFiles(std::vector<std::string>& lines, const std::vector<std::string>& paths);
void CopyStringList(const std::vector<std::string>& source, std::vector<std::string>& destination);
// Blanks and control characters off both ends.
std::string Trim(std::string_view text);
// The lines of a text whose lines end in CR LF; the part after the last CR LF is the
// last line (empty when the text ends in CR LF).
std::vector<std::string> SplitAtCrLf(const std::string& text);

}  // namespace zarv::engine
