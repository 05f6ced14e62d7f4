// Circular blocks written as CIRCLE/ statements or as GOTO points.
#include "cl/arc_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/block_interpretation.h"
#include "cl/block_emission.h"
#include "state/converter_state.h"

namespace {

struct ArcBlock {
  float x, y, z;  // start point, mm
  const char* block;
};

// Interprets and emits one block directly on a fresh state, so the result holds that block's
// statements without the header, FROM or FINI of a whole conversion.
std::string statementsOf(const ArcBlock& arc, ArcOutput form, double tolerance = 0.01) {
  // Declared before the state, which keeps a pointer to it, so that it is destroyed after the
  // state.
  Console console;
  ConverterState state;
  state.console = &console;
  state.arcOutput = form;
  state.arcTolerance = tolerance;
  // Must come before the block is interpreted, because the block's words are travel from this
  // point.
  setStartPoint(state, arc.x, arc.y, arc.z);
  state.blockText = arc.block;
  interpretBlock(state, arc.block);
  emitBlock(state);
  return takeSinkText(state.output);
}

struct Point {
  double x, y, z;
};

// Reads each line back as a point and fails the test on a line that is not a GOTO/, so a stray
// CIRCLE/ or ARCSLP shows up here. Empty text gives no points.
std::vector<Point> gotoPoints(const std::string& cl) {
  std::vector<Point> points;
  std::istringstream lines(cl);
  // Only the line feed is removed; the carriage return stays at the end of the line, where reading
  // the z number stops.
  for (std::string line; std::getline(lines, line);) {
    Point p{};
    char comma = 0;
    std::istringstream fields(line.substr(line.find('/') + 1));
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test of its beginning.
    EXPECT_EQ(line.rfind("      GOTO/", 0), 0u) << line;
    fields >> p.x >> comma >> p.y >> comma >> p.z;
    points.push_back(p);
  }
  return points;
}

// The tables of expected values in the tests below are matched to these rows by index, so a row
// added or moved here has to be added or moved there too.
const ArcBlock workedExamples[] = {
    {15, 20, 0, "G03X-500Y500I500"},
    {0, 0, 0, "G02X-500Y500J500"},
    {11.71f, 24.70f, 0, "G02X299Y-299I171J470"},
    {10, 15, 2, "G03X500Y500Z-100J500"},
};

// The axis is 0,0,1 for G03 and 0,0,-1 for G02. In the last row the centre keeps the start's z of
// 2.00 while the GOTO carries the end's 1.00.
TEST(ArcAsCircle, WritesCentreAxisRadiusThenTheEndPoint) {
  const char* expected[] = {
      "      CIRCLE/10.00,20.00,0.00,0.00,0.00,1.00,5.00\r\n      GOTO/10.00,25.00,0.00\r\n",
      "      CIRCLE/0.00,5.00,0.00,0.00,0.00,-1.00,5.00\r\n      GOTO/-5.00,5.00,0.00\r\n",
      "      CIRCLE/10.00,20.00,0.00,0.00,0.00,-1.00,5.00\r\n      GOTO/14.70,21.71,0.00\r\n",
      "      CIRCLE/10.00,20.00,2.00,0.00,0.00,1.00,5.00\r\n      GOTO/15.00,20.00,1.00\r\n",
  };
  for (std::size_t i = 0; i < std::size(workedExamples); ++i) {
    EXPECT_EQ(statementsOf(workedExamples[i], ArcOutput::circle), expected[i]) << workedExamples[i].block;
  }
}

// The bounds are worked out here from the circle alone, not from the converter's own chord count,
// over tolerances from fine to coarse.
TEST(ArcAsLines, PointsFollowTheCircleWithinTheTolerance) {
  struct Expected {
    double cx, cy, radius, sweep;  // sweep in radians
  };
  // clang-format off
  const Expected circles[] = {
      {10, 20, 5, std::numbers::pi / 2},
      {0, 5, 5, std::numbers::pi / 2},
      {10, 20, 5, (70.01 - 19.99) * std::numbers::pi / 180},
      {10, 20, 5, std::numbers::pi / 2},
  };
  // clang-format on
  for (double tolerance : {0.01, 0.1, 1.0}) {
    for (std::size_t i = 0; i < std::size(workedExamples); ++i) {
      const ArcBlock& arc = workedExamples[i];
      const Expected& circle = circles[i];
      std::vector<Point> points = gotoPoints(statementsOf(arc, ArcOutput::lines, tolerance));
      // A chord spanning an angle a leaves the arc by radius * (1 - cos(a / 2)); this solves that
      // for the widest chord allowed. For radius 5 and tolerance 0.01 it is about 0.1265 rad, so a
      // quarter circle needs 1.5708 / 0.1265 = 12.4, hence 13 chords.
      double chordAngle = 2 * std::acos(1 - tolerance / circle.radius);
      EXPECT_NEAR(static_cast<double>(points.size()), std::ceil(circle.sweep / chordAngle), 1.0) << arc.block;
      for (const Point& p : points) {
        // Coordinates are written with two decimals, so a point may be off by 0.005 on each axis,
        // about 0.007 in all, which 0.01 covers.
        EXPECT_NEAR(std::hypot(p.x - circle.cx, p.y - circle.cy), circle.radius, 0.01) << arc.block;
      }
      // The start point is not written, so there are as many chords as points.
      double step = circle.sweep / static_cast<double>(points.size());
      // This is the strict half of the count check, which alone would let one chord fewer pass: 13
      // chords leave the quarter circle by 0.0091, but 12 would leave it by 0.0107.
      EXPECT_LE(circle.radius * (1 - std::cos(step / 2)), tolerance) << arc.block;
    }
  }
}

TEST(ArcAsLines, LastPointIsTheEndPointAndZRisesEvenly) {
  std::vector<Point> points = gotoPoints(statementsOf({10, 15, 2, "G03X500Y500Z-100J500"}, ArcOutput::lines));
  // Stops the test here on too few points, since back() below needs at least one and the loop
  // needs neighbours to compare.
  ASSERT_GT(points.size(), 2u);
  // Exact comparison works because 15.00 read from the text is exactly 15.0; the end must not
  // carry an error summed up along the chords.
  EXPECT_EQ(points.back().x, 15.0);
  EXPECT_EQ(points.back().y, 20.0);
  EXPECT_EQ(points.back().z, 1.0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Rounded neighbours differ by whole hundredths, so the 0.006 lets two equal values pass but
    // not a step of 0.01 the wrong way.
    EXPECT_LT(points[i].z, points[i - 1].z + 0.006);  // falls from 2 to 1, never back up
    EXPECT_GT(points[i].x, points[i - 1].x - 0.006);  // counter-clockwise from 270°: x grows
  }
}

// The zero X travel names no side, and the ARCSLP for this block runs from 270.00 to 270.00. A
// circle statement needs a centre that has both ends 5 mm away.
TEST(ArcForms, HalfCircleTakesTheCentreOnWhoseCircleTheEndPointLies) {
  // Travel straight up with J: the rules put the centre below the start point,
  // 15 mm from the end point; the circle form takes the centre above it.
  EXPECT_EQ(statementsOf({0, 0, 0, "G03X0Y1000J500"}, ArcOutput::circle),
            "      CIRCLE/0.00,5.00,0.00,0.00,0.00,1.00,5.00\r\n      GOTO/0.00,10.00,0.00\r\n");
}

TEST(ArcAsLines, DegenerateArcsWriteTheEndPointAlone) {
  EXPECT_EQ(statementsOf({0, 0, 0, "G03X-300Y-300"}, ArcOutput::lines), "      GOTO/-3.00,-3.00,0.00\r\n");
  EXPECT_EQ(statementsOf({0, 0, 0, "G03X0Y-500J500"}, ArcOutput::lines), "      GOTO/0.00,-5.00,0.00\r\n");
}

// With a radius this large 1 - tolerance / radius rounds to exactly 1, so the chord angle of the
// formula above would be 0 and no finite count would meet the tolerance. The count has to stop at
// the limit instead.
TEST(ArcAsLines, GiantRadiusIsBoundedInPoints) {
  std::vector<Point> points = gotoPoints(
      statementsOf({0, 0, 0,
                    "G03X-100000000000000000000000000000000000Y100000000000000000000000000000000000"
                    "I100000000000000000000000000000000000"},
                   ArcOutput::lines));
  EXPECT_EQ(static_cast<long>(points.size()), maxArcPoints);
}

TEST(ArcForms, RefusedFullCircleWritesNothingInAnyForm) {
  for (ArcOutput form : {ArcOutput::arcslp, ArcOutput::circle, ArcOutput::lines}) {
    EXPECT_EQ(statementsOf({0, 0, 0, "G02X0Y0I500"}, form), "");
  }
}

}  // namespace

namespace {

/// The blocks converted one after another from 0,0,0 in a form, each with
/// arcs as moves about their centre; warnings checked.
std::string formStatements(OutputProfile profile, const std::vector<std::string>& blocks, double tolerance) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.warnings.checked = true;
  state.arcOutput = ArcOutput::circle;
  state.arcTolerance = tolerance;
  state.profile = profile;
  // The blocks of these tests carry no F word, and an arc without a feed is refused in G-code, so
  // the feed has to come from the option.
  state.gcode.feedOption = 100;
  setStartPoint(state, 0, 0, 0);
  long long line = 0;
  for (const std::string& block : blocks) {
    // Clears what the previous block left in the block fields, while position and output carry on
    // in the same state from block to block.
    resetBlockFields(state);
    state.blockText = block;
    state.blockLine = ++line;
    interpretBlock(state, block);
    emitBlock(state);
  }
  return takeSinkText(state.output);
}

std::size_t countOf(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// Converts the same blocks to three output forms and checks that they agree on which arcs become
// circles. An end can be reached only within twice the radius: I300J400 gives radius 5, but
// X1000Y1000 lies 14.14 mm away, so that arc goes straight.
TEST(ArcForms, EveryCircleFormWritesTheSameArcsStraight) {
  struct Case {
    std::vector<std::string> blocks;
    // Decides the case for tiny arcs: I5J5 gives radius 0.07, which is a circle at tolerance 0.01
    // and a straight move at 0.1.
    double tolerance;
    // Counts moves, not blocks: the three-quarter arc is one block but gives 2, as it is split.
    std::size_t circles;   // moves about a centre
    std::size_t straight;  // arcs written as a straight move with a note
    const char* note;      // the G-code comment's words
  };
  // clang-format off
  const Case cases[] = {
      {{"G03X-500Y500I500"}, 0.01, 1, 0, ""},
      {{"G03X-5Y5I5"}, 0.01, 1, 0, ""},                         // radius 0.07: above the tolerance
      {{"G03X-5Y5I5"}, 0.1, 0, 1, "arc radius not above the tolerance"},
      {{"G02X1000Y1000I300J400"}, 0.01, 0, 1, "arc not on its circle"},    // no centre reaches the end
      {{"G18G02X100Z100I100", "G17G03X-500Y500I500"}, 0.01, 0, 1, "arc not on its circle"},  // starts off it
      {{"G02X-1000I500"}, 0.01, 1, 0, ""},                     // a half circle stays whole
      {{"G01X500Y500", "G02X500Y500J500"}, 0.01, 2, 0, ""},    // three quarters: split at the middle
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks.back());
    std::string legacy = formStatements(OutputProfile::legacy, c.blocks, c.tolerance);
    std::string apt = formStatements(OutputProfile::apt, c.blocks, c.tolerance);
    std::string gcode = formStatements(OutputProfile::gcode, c.blocks, c.tolerance);
    EXPECT_EQ(countOf(legacy, "CIRCLE/"), c.circles) << legacy;
    EXPECT_EQ(countOf(apt, "CIRCLE/"), c.circles) << apt;
    // The space after the number keeps longer codes that begin with the same digit out of the
    // count.
    EXPECT_EQ(countOf(gcode, "G2 ") + countOf(gcode, "G3 "), c.circles) << gcode;
    EXPECT_EQ(countOf(apt, "PPRINT/LINE"), c.straight) << apt;
    EXPECT_EQ(countOf(gcode, "written straight"), c.straight) << gcode;
    // An empty note would be found in any text, so the words are looked for only where a straight
    // move is expected.
    if (c.straight != 0) {
      EXPECT_NE(gcode.find(c.note), std::string::npos) << gcode;
    }
  }
}

}  // namespace
