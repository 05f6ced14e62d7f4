// The centre of circular blocks in the three arc forms: arcs that keep to one
// quadrant are not warned about and keep their centre; arcs that leave it are
// warned about, ARCSLP keeps the legacy rules, CIRCLE/ and GOTO points take
// the centre of the sign choice of I and J that puts the end point on the
// circle.
#include "cl/arc_centre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/block_interpretation.h"
#include "cl/block_emission.h"
#include "state/converter_state.h"

namespace {

struct Converted {
  std::string cl;
  std::string console;
  long long warnings;
};

Converted convert(const std::string& block, ArcOutput form) {
  Console console;
  ConverterState state;
  state.console = &console;
  state.messageSource = "A.UP";
  state.warnings.checked = true;
  state.warnings.shown = true;
  state.arcOutput = form;
  setStartPoint(state, 0.0f, 0.0f, 0.0f);
  state.blockText = block;
  state.blockLine = 7;
  interpretBlock(state, block);
  emitBlock(state);
  return {takeSinkText(state.output), takeSinkText(console.out), state.warnings.count};
}

std::vector<double> numbersAfterSlash(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream fields(line.substr(line.find('/') + 1));
  for (std::string field; std::getline(fields, field, ',');) {
    if (!field.empty() && (std::isdigit(static_cast<unsigned char>(field[0])) || field[0] == '-')) {
      numbers.push_back(std::stod(field));
    }
  }
  return numbers;
}

std::vector<std::string> linesOf(const std::string& cl) {
  std::vector<std::string> lines;
  std::istringstream stream(cl);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

double degreesOf(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

struct ArcCase {
  const char* block;        // from 0,0,0
  double centreX, centreY;  // of CIRCLE/ and the GOTO points
  double sweep;             // degrees of the GOTO points about that centre, in the block's sense
  const char* warning;      // the warning's numbers; empty: no warning
};

// clang-format off
const ArcCase arcCases[] = {
    // One quadrant, each quadrant in each sense: the legacy centre, no warning.
    {"G03X-500Y500I500",      -5,  0,  90, ""},
    {"G03X-500Y-500J500",      0, -5,  90, ""},
    {"G03X500Y-500I500",       5,  0,  90, ""},
    {"G03X500Y500J500",        0,  5,  90, ""},
    {"G02X500Y-500J500",       0, -5,  90, ""},
    {"G02X500Y500I500",        5,  0,  90, ""},
    {"G02X-500Y500J500",       0,  5,  90, ""},
    {"G02X-500Y-500I500",     -5,  0,  90, ""},
    {"G03X-366Y366I866J500",  -8.66, -5, 30, ""},  // 30° to 60°, the end point rounded
    // Half circles: in each sense some leave the quadrant the rules assume.
    {"G02X2000Y0I1000",       10,  0, 180, "R=10.00, конец на расстоянии 30.00"},
    {"G02X0Y-1000J500",        0, -5, 180, "R=5.00, конец на расстоянии 15.00"},
    {"G03X0Y1000J500",         0,  5, 180, "R=5.00, конец на расстоянии 15.00"},
    {"G03X2000Y0I1000",       10,  0, 180, ""},  // the rules' centre is the true one
    // Three quarters in each sense.
    {"G03X-500Y-500I500",     -5,  0, 270, "R=5.00, конец на расстоянии 11.18"},
    {"G02X-500Y500I500",      -5,  0, 270, "R=5.00, конец на расстоянии 11.18"},
    // Two sign choices fit: the shorter sweep in the block's sense.
    {"G02X2000I1000J500",     10, -5, 126.87, "R=11.18, конец на расстоянии 30.41"},
    {"G03X0Y2000I500J1000",   -5, 10, 126.87, "R=11.18, конец на расстоянии 30.41"},
    {"G03X2000I1000J500",     10,  5, 126.87, ""},
};
// clang-format on

Converted convertAsTheDialogue(const std::string& block) {
  Console console;
  ConverterState state;
  state.console = &console;
  setStartPoint(state, 0.0f, 0.0f, 0.0f);
  state.blockText = block;
  interpretBlock(state, block);
  emitBlock(state);
  return {takeSinkText(state.output), takeSinkText(console.out), state.warnings.count};
}

TEST(ArcCentre, EveryFormDrawsTheArcTheBlockMeant) {
  for (const ArcCase& c : arcCases) {
    SCOPED_TRACE(c.block);
    bool warned = *c.warning != '\0';
    std::string expectedConsole;
    if (warned) {
      expectedConsole =
          std::string("A.UP:7: предупреждение: дуга не в одном квадранте: ") + c.warning + " от центра\n";
    }

    // ARCSLP: the legacy statement, whether warned or not; the dialogue says nothing.
    Converted arcslp = convert(c.block, ArcOutput::arcslp);
    EXPECT_EQ(arcslp.console, expectedConsole);
    EXPECT_EQ(arcslp.warnings, warned ? 1 : 0);
    Converted dialogue = convertAsTheDialogue(c.block);
    EXPECT_EQ(arcslp.cl, dialogue.cl);
    EXPECT_EQ(dialogue.console, "");
    EXPECT_EQ(dialogue.warnings, 0);

    Converted circle = convert(c.block, ArcOutput::circle);
    EXPECT_EQ(circle.console, expectedConsole);
    std::vector<std::string> circleLines = linesOf(circle.cl);
    ASSERT_EQ(circleLines.size(), c.sweep > 180 ? 4u : 2u);  // more than a half turn: two circles
    std::vector<double> fields = numbersAfterSlash(circleLines[0]);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_NEAR(fields[0], c.centreX, 0.005);
    EXPECT_NEAR(fields[1], c.centreY, 0.005);

    Converted lines = convert(c.block, ArcOutput::lines);
    EXPECT_EQ(lines.console, expectedConsole);
    std::vector<std::string> points = linesOf(lines.cl);
    ASSERT_GT(points.size(), 2u);
    bool clockwise = c.block[2] == '2';
    double radius = fields[6];
    double angle = 0.0;  // degrees swept so far about the expected centre
    std::vector<double> previous = {0.0, 0.0};
    for (const std::string& point : points) {
      std::vector<double> p = numbersAfterSlash(point);
      ASSERT_EQ(p.size(), 3u);
      EXPECT_NEAR(std::hypot(p[0] - c.centreX, p[1] - c.centreY), radius, 0.015) << point;
      double turn = degreesOf(std::atan2(p[1] - c.centreY, p[0] - c.centreX) -
                              std::atan2(previous[1] - c.centreY, previous[0] - c.centreX));
      turn = std::remainder(clockwise ? -turn : turn, 360.0);
      EXPECT_GE(turn, -0.01) << point;  // never against the block's sense
      angle += turn;
      previous = p;
    }
    EXPECT_NEAR(angle, c.sweep, 0.1);
  }
}

TEST(ArcCentre, NoSignChoiceFitsKeepsTheLegacyCentreAndSaysSo) {
  // The end point lies 14.14 mm from the start point, farther than any
  // circle of radius 5 through the start point reaches.
  const char* block = "G02X1000Y1000I300J400";
  const std::string warning =
      "A.UP:7: предупреждение: дуга не в одном квадранте: R=5.00, конец на расстоянии 15.65 от центра; ни "
      "при "
      "каких знаках I, J конец не на окружности, к нему идёт прямая\n";
  for (ArcOutput form : {ArcOutput::arcslp, ArcOutput::circle, ArcOutput::lines}) {
    EXPECT_EQ(convert(block, form).console, warning);
  }
  EXPECT_EQ(convert(block, ArcOutput::arcslp).cl,
            "      ARCSLP/START,126.87,ENDARC,116.57,RADIUS,5.00,CLW\r\n\tGOTO/10.00,10.00,0.00\r\n");
  // No CIRCLE/ whose GOTO/ is off its circle: the straight move the warning names.
  EXPECT_EQ(convert(block, ArcOutput::circle).cl, "      GOTO/10.00,10.00,0.00\r\n");
  std::vector<std::string> points = linesOf(convert(block, ArcOutput::lines).cl);
  ASSERT_GT(points.size(), 2u);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    std::vector<double> p = numbersAfterSlash(points[i]);
    EXPECT_NEAR(std::hypot(p[0] - 3.0, p[1] + 4.0), 5.0, 0.01) << points[i];
  }
  EXPECT_EQ(points.back(), "      GOTO/10.00,10.00,0.00\r");
}

TEST(ArcCentre, EndPointsWithinTwoUnitsOfTheCircleFit) {
  // Radius 10 about the legacy centre (-10, 0); the end point 0.02 mm off
  // the circle still fits, 0.03 mm off does not.
  ArcBlockGeometry onCircle{0, 0, -10, 10.02, 10, 0, -10, 0, false};
  EXPECT_EQ(chooseArcCentre(onCircle).fit, ArcFit::legacy);
  ArcBlockGeometry off = onCircle;
  off.endY = 10.03;
  ArcCentreChoice choice = chooseArcCentre(off);
  EXPECT_EQ(choice.fit, ArcFit::none);
  EXPECT_NEAR(choice.legacyEndDistance, 10.03, 1e-12);
  EXPECT_EQ(choice.circle.cx, -10.0);
  EXPECT_EQ(choice.circle.cy, 0.0);
}

// The squares tell a distance against a length only where hypot agrees:
// on the grid of hundredths, the distances that are exactly a slack off the
// radius, in every direction, at the sizes the words give; and beyond the
// sizes where they may not tell.
TEST(ArcCentre, TheSquaresTellADistanceOnlyAsHypotDoes) {
  constexpr double slack = arcEndSlack + 1e-9;
  std::uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;  // [0, 1)
  };
  long told = 0;
  for (double radius : {0.01, 0.021, 0.05, 1.0, 7.07, 100.0, 1234.56, 99999.99, 1e7, 1e12, 1e99, 1e101}) {
    for (int i = 0; i < 20000; ++i) {
      double angle = 2.0 * std::numbers::pi * next();
      // Distances about the two edges of the band and about the radius,
      // on the grid of hundredths and off it.
      double edge = i % 3 == 0 ? radius - slack : i % 3 == 1 ? radius + slack : radius;
      double distance = edge * (1.0 + (next() - 0.5) * 1e-8 * (i % 7));
      double dx = distance * std::cos(angle), dy = distance * std::sin(angle);
      if (i % 2 == 0) {
        dx = std::round(dx * 100.0) / 100.0;
        dy = std::round(dy * 100.0) / 100.0;
      }
      double hypot = std::hypot(dx, dy);
      if (std::optional<bool> within = withinOfRadius(dx, dy, radius, slack)) {
        ++told;
        ASSERT_EQ(*within, std::fabs(hypot - radius) <= slack) << dx << " " << dy << " " << radius;
      }
      LengthOrder order = compareLength(dx, dy, edge);
      if (order != LengthOrder::unknown) {
        ASSERT_EQ(order == LengthOrder::shorter, hypot < edge) << dx << " " << dy << " " << edge;
        ASSERT_EQ(order == LengthOrder::longer, hypot > edge) << dx << " " << dy << " " << edge;
      }
    }
  }
  EXPECT_GT(told, 100000);  // most points are told without hypot
  // Lengths beyond the decided range, and numbers that are none, are left to hypot.
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(compareLength(0.0001, 0.0, 0.0005), LengthOrder::unknown);
  EXPECT_EQ(compareLength(1e101, 0.0, 1e101), LengthOrder::unknown);
  EXPECT_EQ(compareLength(nan, 1.0, 1.0), LengthOrder::unknown);
  EXPECT_EQ(compareLength(inf, 1.0, 1.0), LengthOrder::longer);
  EXPECT_EQ(compareLength(1e200, 1e200, 1.0), LengthOrder::longer);  // the squares overflow
  EXPECT_EQ(compareLength(1e-200, 0.0, 1.0), LengthOrder::shorter);  // the squares underflow
  EXPECT_FALSE(withinOfRadius(10.0, 0.0, inf, slack).has_value());
}

}  // namespace
