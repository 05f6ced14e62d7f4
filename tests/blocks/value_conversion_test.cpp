/*
 * Checks the two conversions of a word's value text: convertDecimal gives a float with flags for
 * range and point, convertInteger an optional int. Both read the number the text begins with and
 * ignore the rest. Without such a number the first gives 0 and the second no value; a number too
 * large sets outOfRange in the first and wraps in the second.
 */
#include "blocks/value_conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

struct DecimalCase {
  const char* text;
  float value;
};

// A second point or a later sign ends the number, so -12.5.3 gives -12.5. 16777217 is 2^24 + 1,
// halfway between two floats, and rounds to the even one, 16777216.
TEST(ConvertDecimal, TakesTheLongestLeadingDecimalNumber) {
  // clang-format off
  const DecimalCase cases[] = {
      {"500", 500.0f},   {"-500", -500.0f}, {"+120", 120.0f},    {"-12.5.3", -12.5f},
      {"5-3", 5.0f},     {"+.5", 0.5f},     {"5.", 5.0f},        {".25", 0.25f},
      {"-", 0.0f},       {".", 0.0f},       {"+-5", 0.0f},       {"--5", 0.0f},
      {"0.1", 0.1f},     {"00012", 12.0f},  {"1.2-3", 1.2f},     {"16777217", 16777216.0f},
  };
  // clang-format on
  for (const DecimalCase& c : cases) {
    DecimalValue converted = convertDecimal(c.text);
    EXPECT_EQ(converted.value, c.value) << c.text;
    EXPECT_FALSE(converted.outOfRange) << c.text;
  }
}

// The point right after the sign and digits the text begins with, whatever
// number the text makes (the batch warning about a point reads it).
TEST(ConvertDecimal, SaysWhetherAPointFollowsTheLeadingDigits) {
  for (const char* text : {"10.5", "5.", ".5", "-.5", "+12.", "-.", ".", "0.0", "1.2.3", "12345678.5"}) {
    EXPECT_TRUE(convertDecimal(text).point) << text;
  }
  // In 5-3.5 the second sign ends the leading digits, so the point after it does not count.
  for (const char* text : {"105", "-5", "+", "5-3.5", "1e5", "--.5", "+-.5", "12345678", ""}) {
    EXPECT_FALSE(convertDecimal(text).point) << text;
  }
}

TEST(ConvertDecimal, NegativeZeroKeepsItsSign) {
  // Looks at the sign bit because -0 == 0 holds and a plain comparison would miss the loss.
  EXPECT_TRUE(std::signbit(convertDecimal("-0").value));
}

TEST(ConvertDecimal, NumbersBeyondSinglePrecisionAreOutOfRange) {
  EXPECT_TRUE(convertDecimal(std::string(40, '9')).outOfRange);
  EXPECT_TRUE(convertDecimal("-" + std::string(40, '1')).outOfRange);
  EXPECT_FALSE(convertDecimal("340282346638528859811704183484516925440").outOfRange);  // FLT_MAX
  // Too small to show is zero, not an error.
  DecimalValue tiny = convertDecimal("0." + std::string(60, '0') + "1");
  EXPECT_FALSE(tiny.outOfRange);
  EXPECT_EQ(tiny.value, 0.0f);
}

TEST(ConvertDecimal, IgnoresTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  if (previous == nullptr) {
    GTEST_SKIP() << "ru_RU.UTF-8 locale not installed";
  }
  // Russian writes a decimal comma, so a conversion that followed the locale would stop at 12.
  EXPECT_EQ(convertDecimal("12.5").value, 12.5f);
  // The locale belongs to the whole process, so later tests would inherit it.
  std::setlocale(LC_NUMERIC, "C");
}

struct IntegerCase {
  const char* text;
  std::optional<int> value;
};

// 4294967295 is 2^32 - 1 and wraps to -1; 18446744073709551618 is 2^64 + 2 and still gives 2, so
// even numbers beyond 64 bits must wrap, not saturate.
TEST(ConvertInteger, TakesTheLeadingIntegerModuloTwoToThe32) {
  // clang-format off
  const IntegerCase cases[] = {
      {"01", 1},  {"1.5", 1},     {"17", 17},          {"-4", -4},          {"+2", 2},
      {"4294967297", 1},          {"4294967295", -1},  {"-4294967295", 1},
      {"000000000000000000000000000000000000003", 3},  {"18446744073709551618", 2},
      {".", std::nullopt},        {"-", std::nullopt}, {"+.5", std::nullopt}, {"", std::nullopt},
  };
  // clang-format on
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(convertInteger(c.text), c.value) << c.text;
  }
}

}  // namespace
