/*
 * Pins the string helpers: one-based case-sensitive search, case-insensitive prefix and list
 * lookups, and padding. It also covers time-of-day formatting, file-name sanitizing and range
 * copying.
 */
#include "engine/foundation/strings.h"

#include <gtest/gtest.h>

namespace zarv::engine {

TEST(Strings, FindStringIsOneBased) {
  EXPECT_EQ(FindString("abcabc", "ca"), 3);
  EXPECT_EQ(FindString("abcabc", "x"), -1);
  // An empty needle is found at position 1, and a miss gives -1.
  EXPECT_EQ(FindString("abc", ""), 1);
  EXPECT_EQ(FindString("abc", "B"), -1);
}

TEST(Strings, PrefixAndListLookups) {
  EXPECT_EQ(StripPrefixNoCase("TEXTURE\\a.bmp", "texture\\"), "a.bmp");
  // A text shorter than the prefix yields an empty string.
  EXPECT_EQ(StripPrefixNoCase("tex", "texture"), "");
  EXPECT_TRUE(IsInList("b", {"a", "b"}));
  EXPECT_FALSE(IsInList("B", {"a", "b"}));
  EXPECT_EQ(IndexOfNoCase({"a", "B", "b"}, "b"), 1);
  // An empty target is never found, even when the list holds one.
  EXPECT_EQ(IndexOfNoCase({"a", ""}, ""), -1);
  EXPECT_EQ(IndexOfNoCase({}, "a"), -1);
}

TEST(Strings, PaddingAndTimes) {
  EXPECT_EQ(IntToStrPadded(7, 3), "007");
  // The minus sign counts toward the width, and the zeros go in front of it.
  EXPECT_EQ(IntToStrPadded(-5, 3), "0-5");
  EXPECT_EQ(IntToStrPadded(1234, 2), "1234");
  struct Case {
    bool wrap;
    double seconds;
    const char* text;
  };
  // Minutes are rounded, with 30 s giving 00:00 and 90 s giving 00:02. With wrap set, a rounded
  // full day shows as 00:00; without it, the same value shows as 24:00.
  const Case cases[] = {{true, 90000, "01:00"},   {false, 3599.9, "01:00"}, {false, 0, "00:00"},
                        {false, 30, "00:00"},     {false, 90, "00:02"},     {true, 86400, "00:00"},
                        {false, 86400, "24:00"},  {true, 172000, "23:47"},  {true, 172799, "00:00"},
                        {false, 172799, "24:00"}, {false, 45296, "12:35"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(FormatTimeOfDay(c.wrap, c.seconds), c.text);
  }
}

TEST(Strings, SanitizeCopyAndTrim) {
  std::string name = "a/b?c*d\"e<f>g|h\\i:j";
  // The result is true only when nothing had to be replaced. Passing true as the third argument
  // keeps '\\' and ':'.
  EXPECT_FALSE(SanitizeFileName(name, '_', true));
  EXPECT_EQ(name, "a_b_c_d_e_f_g_h\\i:j");
  EXPECT_FALSE(SanitizeFileName(name, '_', false));
  EXPECT_EQ(name, "a_b_c_d_e_f_g_h_i_j");
  std::string clean = "fine.sco";
  EXPECT_TRUE(SanitizeFileName(clean, '_', false));

  // Positions are one-based and inclusive, and a start below 1 is raised to 1. An end past the
  // text, or an end before the start, gives an empty result.
  EXPECT_EQ(CopyRange("abc", 2, 5), "");
  EXPECT_EQ(CopyRange("abcdef", 2, 4), "bcd");
  EXPECT_EQ(CopyRange("abcdef", -3, 2), "ab");
  EXPECT_EQ(CopyRange("abcdef", 4, 2), "");
  EXPECT_EQ(TrimQuotes(" \t\"name.x\"\r\n"), "name.x");
  EXPECT_EQ(TrimQuotes("\"\""), "");

  std::vector<std::string> copy = {"old"};
  CopyStringList({"a", "b"}, copy);
  EXPECT_EQ(copy, (std::vector<std::string>{"a", "b"}));
}

}  // namespace zarv::engine
