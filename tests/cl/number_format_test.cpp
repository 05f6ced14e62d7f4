#include "cl/number_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "format_check.h"

namespace {

struct FormatCase {
  double value;
  int decimals;
  const char* expected;
};

std::string format(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

// Rounding works on the 17-digit expansion, half up in magnitude.
// clang-format off
const FormatCase formatCases[] = {
    {0.0, 2, "0.00"},
    {-0.0, 2, "0.00"},
    {1.0, 2, "1.00"},
    {0.125, 2, "0.13"},    // exact tie: up
    {-0.125, 2, "-0.13"},  // up in magnitude
    {2.675, 2, "2.67"},    // 2.6749999999999998
    {1.005, 2, "1.00"},    // 1.0049999999999999
    {1.015, 2, "1.01"},    // 1.0149999999999999
    {0.005, 2, "0.01"},    // 5.0000000000000001e-03
    {-0.004, 2, "-0.00"},  // negative that rounds to zero keeps its sign
    {-0.005, 2, "-0.01"},
    {1e-30, 2, "0.00"},
    {-1e-30, 2, "-0.00"},
    {0.05, 2, "0.05"},
    {999.995, 2, "1000.00"},  // 9.9999500000000000e+02: the carry runs through every digit
    {99.999, 2, "100.00"},
    {-5.0, 2, "-5.00"},
    {10.0, 2, "10.00"},
    {123456.789, 2, "123456.79"},
    {1e20, 2, "100000000000000000000.00"},
    {1.2345678901234567e25, 2, "12345678901234566000000000.00"},  // zeros past digit 17
    {0.1 + 0.2, 2, "0.30"},
    {50.0, 1, "50.0"},
    {0.12, 1, "0.1"},
    {0.15, 1, "0.1"},  // 1.4999999999999999e-01: down
    {0.25, 1, "0.3"},
    {-550.0, 1, "-550.0"},
    {5.5, 1, "5.5"},
    {0.05, 1, "0.1"},
    {13768.455, 2, "13768.46"},      // below the midpoint in binary, on it in 17 digits
    {-172771.995, 2, "-172772.00"},  // the same, with a carry
    {1727719.95, 1, "1727720.0"},
    {0.001953125, 2, "0.00"},  // 2^-9: the smallest value rounded in binary
    {-0.0019531249999999998, 2, "-0.00"},
    {8796093022207.995, 2, "8796093022208.00"},  // just below 2^43
    {8796093022208.005, 2, "8796093022208.01"},  // just above 2^43: the digit string from here up
    {0.000030517578125, 4, "0.0000"},  // 2^-15: the smallest value rounded in binary with four
    {-0.000030517578124999997, 4, "-0.0000"},
    {549755813887.99994, 4, "549755813887.9999"},  // just below 2^39: the last double rounded in binary
    // Four decimals (the apt form and G-code) follow the same rule.
    {0.00005, 4, "0.0001"},  // 5.0000000000000002e-05
    {-0.00004, 4, "-0.0000"},
    {123.45675, 4, "123.4568"},  // exactly 123.45674999…, but its 17 digits end in 5
    {0.12345, 4, "0.1235"},      // 1.2345000000000000e-01
    {12345.6789, 4, "12345.6789"},
    {100000000000.00005, 4, "100000000000.0001"},  // 1.0000000000000005e+11, past the short way
    {-5.0, 4, "-5.0000"},
};
// clang-format on

TEST(FormatFixed, RoundsTheSeventeenDigitExpansionHalfUp) {
  for (const FormatCase& c : formatCases) {
    EXPECT_EQ(format(c.value, c.decimals), c.expected) << "value " << c.value;
  }
}

TEST(FormatFixed, LargestDoubleFitsInFixedNotation) {
  std::string text = format(std::numeric_limits<double>::max(), 2);
  EXPECT_EQ(text.size(), 309u + 3u);
  EXPECT_EQ(text.substr(0, 17), "17976931348623157");
  EXPECT_EQ(text.substr(17, 292), std::string(292, '0'));
  EXPECT_LE(format(-std::numeric_limits<double>::max(), 2).size(), maxFixedLength);
  EXPECT_LE(format(-std::numeric_limits<double>::max(), 4).size(), maxFixedLength);
  EXPECT_EQ(format(std::numeric_limits<double>::denorm_min(), 4), "0.0000");
}

TEST(FormatFixed, NonFiniteValuesAreNamed) {
  EXPECT_EQ(format(std::numeric_limits<double>::infinity(), 2), "inf");
  EXPECT_EQ(format(-std::numeric_limits<double>::infinity(), 2), "-inf");
  EXPECT_EQ(format(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
}

/// Values a class for the sampled checks (the whole classes: tests/tools/verify-format).
std::uint64_t sampleItems() {
  const char* setting = std::getenv("UP2CL_FORMAT_SAMPLE");
  return setting != nullptr ? std::strtoull(setting, nullptr, 10) : UP2CL_FORMAT_SAMPLE;
}

unsigned sampleThreads() {
  return std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
}

TEST(FormatFixed, AgreesWithTheDigitsOnASampleOfEveryClass) {
  for (FormatClass values : allFormatClasses) {
    FormatTally tally = checkFormatClass(values, FormatUnderTest::fast, sampleItems(), sampleThreads());
    EXPECT_GT(tally.compared, 0u) << formatClassName(values);
    EXPECT_EQ(tally.mismatches, 0u) << formatClassName(values) << ": "
                                    << (tally.examples.empty() ? "" : tally.examples.front());
  }
}

// The checks are worth something only if they catch a formatter that rounds
// the binary value and forgets where the 17 digits reach a midpoint.
TEST(FormatFixed, SampleFindsTheFormatterWithoutItsWindow) {
  for (FormatClass values : {FormatClass::midpoints2, FormatClass::midpoints1, FormatClass::midpoints4}) {
    FormatTally tally =
        checkFormatClass(values, FormatUnderTest::withoutWindow, sampleItems(), sampleThreads());
    EXPECT_GT(tally.mismatches, 0u) << formatClassName(values);
  }
}

}  // namespace
