/*
 * Tests the two parsers of the command line: parseStartPoint, which reads three comma-separated
 * numbers into floats, and parseCommandLine, which reports a bad line through an error text and
 * otherwise returns filled options. Many start point cases concern range: a number too large for a
 * float is refused, while one too small becomes zero. The option cases cover clusters, order and
 * repeated calls.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The coordinates are compared only when valid is true; for refused texts the zeros are filler.
struct StartCase {
  const char* text;
  bool valid;
  float x, y, z;
};

TEST(ParseStartPoint, TakesThreeNumbersAsATypedAnswerWould) {
  // clang-format off
  const StartCase cases[] = {
      {"0,0,5", true, 0, 0, 5},
      {"1.5,-2.25,+3", true, 1.5f, -2.25f, 3},
      {"0.1,1e2,-0", true, 0.1f, 100, 0},
      {"0,1e-50,7e-46", true, 0, 0, 0},  // too small for single precision: zero
      {"1,2", false, 0, 0, 0},
      {"1,2,3,4", false, 0, 0, 0},
      {"1,,3", false, 0, 0, 0},
      {"1,2,", false, 0, 0, 0},
      {"+-1,0,0", false, 0, 0, 0},
      {"1,2.5x,3", false, 0, 0, 0},
      {"1,inf,3", false, 0, 0, 0},
      {"nan,0,0", false, 0, 0, 0},
      {"1e39,0,0", false, 0, 0, 0},
      // Beyond a double as well: too large is refused, too small is zero.
      {"1e309,0,0", false, 0, 0, 0},
      {"0,-1e400,0", false, 0, 0, 0},
      {"0,0,0.0001e400", false, 0, 0, 0},
      {"1e99999999999999999999,0,0", false, 0, 0, 0},
      {"1e-400,-1e-400,1000e-400", true, 0, 0, 0},
      {"0,1e-99999999999999999999,0", true, 0, 0, 0},
      {"1,5;2,3", false, 0, 0, 0},
  };
  // clang-format on
  for (const StartCase& c : cases) {
    // No valid case expects -1, so starting from it shows that an accepted text writes all three
    // values, zeros included.
    float x = -1, y = -1, z = -1;
    EXPECT_EQ(parseStartPoint(c.text, x, y, z), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(x, c.x) << c.text;
      EXPECT_EQ(y, c.y) << c.text;
      EXPECT_EQ(z, c.z) << c.text;
    }
  }
}

TEST(ParseStartPoint, TellsTooLargeFromTooSmallForNumbersOfAnyLength) {
  // These are 10^399 and 10^-400, outside a double's range in opposite directions.
  std::string digits400 = "1" + std::string(399, '0');
  std::string tiny400 = "0." + std::string(399, '0') + "1";
  float x = -1, y = -1, z = -1;
  EXPECT_FALSE(parseStartPoint(digits400 + ",0,0", x, y, z));
  EXPECT_FALSE(parseStartPoint("0,-" + digits400 + ".5,0", x, y, z));
  // The exponent brings this back to 10^100, which a double holds but a float can't, so it is
  // refused despite its leading zeros.
  EXPECT_FALSE(parseStartPoint("0,0,0." + std::string(399, '0') + "1e500", x, y, z));
  EXPECT_TRUE(parseStartPoint("0,0," + tiny400, x, y, z));
  EXPECT_EQ(z, 0.0f);
  // Here 10^-400 x 10^300 is 10^-100, within a double's range but zero as a float. A kept minus
  // sign would still pass, since -0.0f equals 0.0f.
  EXPECT_TRUE(parseStartPoint("0,0,-" + tiny400 + "e300", x, y, z));
  EXPECT_EQ(z, 0.0f);
}

TEST(ParseCommandLine, CanBeCalledAgainAfterAnError) {
  // A parse that stops inside a cluster of short options must not leave
  // anything behind for the next one.
  EXPECT_FALSE(parseCommandLine({"up2cl", "-qx", "A.UP"}).error.empty());
  ParsedCommandLine parsed = parseCommandLine({"up2cl", "A.UP", "B.UP"});
  EXPECT_TRUE(parsed.error.empty());
  EXPECT_EQ(parsed.options.files, (std::vector<std::string>{"A.UP", "B.UP"}));
}

TEST(ParseCommandLine, OptionsMayFollowTheFiles) {
  ParsedCommandLine parsed = parseCommandLine({"up2cl", "A.UP", "-q", "--arcs=lines", "--tolerance", "0.5"});
  ASSERT_TRUE(parsed.error.empty());
  EXPECT_TRUE(parsed.options.quiet);
  EXPECT_EQ(parsed.options.arcOutput, ArcOutput::lines);
  EXPECT_EQ(parsed.options.arcTolerance, 0.5);
  EXPECT_EQ(parsed.options.files, std::vector<std::string>{"A.UP"});
}

TEST(ParseCommandLine, NoWarningsHasAShortAndALongName) {
  EXPECT_FALSE(parseCommandLine({"up2cl", "A.UP"}).options.noWarnings);
  // The last form packs two short flags into one argument, and the second must still take effect.
  for (const char* option : {"-w", "--no-warnings", "-qw"}) {
    ParsedCommandLine parsed = parseCommandLine({"up2cl", option, "A.UP"});
    ASSERT_TRUE(parsed.error.empty()) << option;
    EXPECT_TRUE(parsed.options.noWarnings) << option;
  }
  EXPECT_FALSE(parseCommandLine({"up2cl", "--no-warnings=1", "A.UP"}).error.empty());
}

}  // namespace
