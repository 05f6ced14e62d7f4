// Source numbers rounded on the 0.01 mm grid by their exact decimal value.
#include "back/exact_length.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* text;
  bool inches;
  long long grid;  // 0.01 mm units
};

TEST(ExactLength, RoundsTheDecimalValueNotABinaryDouble) {
  const Case cases[] = {
      {"1043.465", false, 104347},  // a binary double of it lies below the half
      {"1043.4650000000001", false, 104347},
      {"1043.4649999999999", false, 104346},
      {"-0.005", false, -1},                     // halves away from zero
      {"0.004999999999999999999999", false, 0},  // past 18 decimals: still below the half
      {"0.005000000000000000000001", false, 1},
      {"0.00500000000000000000000", false, 1},
      {"+12", false, 1200},
      {".5", false, 50},
      {"7.", false, 700},
      {"1", true, 2540},           // 25.4 mm
      {"0.0002", true, 1},         // 0.00508 mm
      {"-3.93701", true, -10000},  // 99.999... mm
      {"99999.994", false, 9999999},
  };
  for (const Case& c : cases) {
    std::optional<ExactLength> length = parseExactLength(c.text, c.inches);
    ASSERT_TRUE(length.has_value()) << c.text;
    EXPECT_EQ(roundToGrid(*length), c.grid) << c.text;
  }
}

TEST(ExactLength, RefusesWhatIsNoNumber) {
  for (const char* text : {"", "-", ".", "1.2.3", "1e5", "12a", "+-1", "1000000000000"}) {
    EXPECT_FALSE(parseExactLength(text, false).has_value()) << text;
  }
}

TEST(ExactLength, ShortAndLongFormsOfANumberAgree) {
  // Up to 18 digits a number is read in 64 bits; trailing zeros past that
  // take it the general way: both must give the same length.
  for (const char* text : {"0", "-0.5", "12.345", "+7.", "-.25", "99999.994", "999999999999.999999",
                           "0.000000000000000001", "123456789012345678", "-1043.4650000000001"}) {
    std::string longer = text;
    if (longer.find('.') == std::string::npos) longer += '.';
    longer += "0000000000000000000";
    std::optional<ExactLength> shortForm = parseExactLength(text, false);
    std::optional<ExactLength> longForm = parseExactLength(longer, false);
    ASSERT_EQ(shortForm.has_value(), longForm.has_value()) << text;
    if (shortForm) {
      EXPECT_TRUE(*shortForm == *longForm) << text;
    }
  }
}

TEST(ExactLength, SumsStayExact) {
  // Ten thousand increments of 0.001 mm: exactly 10 mm, as no double sum is.
  ExactLength sum = 0;
  for (int i = 0; i < 10000; ++i) sum += *parseExactLength("0.001", false);
  EXPECT_EQ(sum, 10 * exactMillimetre);
  EXPECT_DOUBLE_EQ(toMillimetres(*parseExactLength("-1234.5678", false)), -1234.5678);
  EXPECT_EQ(roundToGrid(fromMillimetres(-1234.5678)), -123457);
}

}  // namespace
