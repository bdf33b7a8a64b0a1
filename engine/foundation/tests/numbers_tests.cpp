/*
 * Pins the conversions between text and numbers used for content files. It covers which spellings
 * parse, the exact message of a rejection and how the decimal separator is chosen. It also covers
 * how fixed rounding and exponent formatting behave.
 */
#include "engine/foundation/numbers.h"

#include <gtest/gtest.h>

namespace zarv::engine {

TEST(StrToFloat, AcceptsTheFileSyntax) {
  struct Case {
    const char* text;
    double value;
  };
  // Surrounding spaces are allowed, and the underflowing "1e-400" becomes 0. The rejection list
  // shows that an overflowing exponent fails.
  const Case cases[] = {{"1.5", 1.5},      {"-.5", -0.5}, {"3", 3},         {"2.", 2}, {"1e3", 1000},
                        {"1.5E-2", 0.015}, {"+4", 4},     {" 7.25 ", 7.25}, {"-0", 0}, {"1e-400", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
  }
}

TEST(StrToFloat, RejectsWithTheConversionMessage) {
  // Each rejection quotes the rejected text inside the fixed conversion message. "1 2" fails,
  // although a single number with spaces around it passes.
  for (const char* text : {"1,5", "", ".", "abc", "1e", "1.5x", "nan", "inf", "1e999", "--1", "1 2"}) {
    SCOPED_TRACE(text);
    try {
      StrToFloat(text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' ist kein g\xFCltiger Gleitkommawert");
    }
  }
  // 1e39 fits a double but not a float, so only the 32-bit variant rejects it.
  EXPECT_THROW(StrToFloat32("1e39"), EConvertError);  // beyond a 32-bit float
}

TEST(StrToFloat, FollowsTheGivenDecimalSeparatorNotTheLocale) {
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", ','), 1.5);
  EXPECT_THROW(StrToFloat("1.5", ','), EConvertError);
  EXPECT_EQ(FloatToStrFixed(1.5, 2, ','), "1,50");
  EXPECT_EQ(FloatToStr(1.25, ','), "1,25");
  EXPECT_EQ(FloatToStrFixed(1.5, 2), "1.50");
  // The default separator is '.', whatever the process locale says.
  EXPECT_THROW(StrToFloat("1,5"), EConvertError) << "content files write '.'";
}

TEST(StrToInt, ParsesDecimalAndHexWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    int value;
  };
  // '$' and "0x" mark hex. "$FFFFFFFF" is taken as 32 bits and reads as -1, while decimal
  // 2147483648 is rejected.
  const Case cases[] = {{"42", 42},
                        {"-7", -7},
                        {" 3", 3},
                        {"$1F", 31},
                        {"0x10", 16},
                        {"$FFFFFFFF", -1},
                        {"2147483647", 2147483647},
                        {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
  // A leading space is accepted, but "3 " with a trailing one is not.
  for (const char* text : {"", "1.0", "2147483648", "3 ", "x", "$", "0x1G", "-"}) {
    SCOPED_TRACE(text);
    try {
      StrToInt(text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' ist kein g\xFCltiger Integerwert");
    }
  }
}

TEST(FloatFormatting, FixedRoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125 is exact in binary, so these are true halves. -0.0001 rounds to zero and prints without
  // a sign, and 999.9996 carries into a new digit.
  const Case cases[] = {{0.125, 2, "0.13"}, {-0.125, 2, "-0.13"},  {2.5, 0, "3"},
                        {1.0, 3, "1.000"},  {-0.0001, 3, "0.000"}, {999.9996, 3, "1000.000"},
                        {0.1f, 3, "0.100"}, {-12.3456, 1, "-12.3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStrFixed(c.value, c.decimals), c.text);
  }
}

TEST(FloatFormatting, GeneralUsesFifteenDigits) {
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(-0.25), "-0.25");
  EXPECT_EQ(FloatToStr(3), "3");
  EXPECT_EQ(FloatToStr(0), "0");
  // The float 0.1f is widened to a double, so its fifteen significant digits show the float's
  // error.
  EXPECT_EQ(FloatToStr(0.1f), "0.100000001490116");
  // Exponents are written with 'E' and no plus sign or padding.
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(1.5e-7), "1.5E-7");
  EXPECT_EQ(FloatToStr(123456.0), "123456");
  EXPECT_EQ(FloatToStr(0.001), "0.001");
}

}  // namespace zarv::engine
