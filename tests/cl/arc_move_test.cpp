// Circular blocks converted whole, in memory: the ARCSLP statement and its end point.
#include <gtest/gtest.h>

#include <string>

#include "driver/conversion_run.h"
#include "io/console.h"

namespace {

// One row of a test table. Coordinate words count hundredths of a millimetre as travel from the
// start point: X-500 from x = 15 ends at x = 10.00.
struct ArcCase {
  float x, y, z;  // start point, mm
  std::string block;
  std::string statements;  // what the block writes after FROM
};

// Runs the block through a whole in-memory conversion and cuts out what lies between the FROM line
// and FINI, so the header and the closing statement never enter the comparison. The console text
// is handed back when a caller passes a string for it.
std::string convertedBlock(const ArcCase& c, std::string* consoleText = nullptr) {
  Console console;
  std::string cl = convertInMemory(c.block + "\r\n", c.x, c.y, c.z, console);
  if (consoleText != nullptr) {
    *consoleText = sinkText(console.out);
  }
  // Searching for the line end from FROM/ onwards skips the line ends of the header; the 2 steps
  // over the CR LF itself. The output has to contain FROM/ for this cut to mean anything.
  std::size_t from = cl.find("\r\n", cl.find("FROM/")) + 2;
  // The six leading spaces belong to the FINI line, so they are searched for with it and do not
  // stay behind at the end of the result.
  std::size_t fini = cl.rfind("      FINI");
  return cl.substr(from, fini - from);
}

// Takes the numbers as text, so a comparison also covers their two decimals and the choice between
// 0.00 and 360.00, which are the same direction.
std::string arc(const std::string& start, const std::string& end, const std::string& radius,
                const std::string& sense, const std::string& endPoint) {
  // The ARCSLP line is indented by six spaces but its GOTO by a tab; the comparison is byte for
  // byte, so both must stay as they are.
  return "      ARCSLP/START," + start + ",ENDARC," + end + ",RADIUS," + radius + "," + sense +
         "\r\n\tGOTO/" + endPoint + "\r\n";
}

// Takes a half-open range, end being one past the last row, so tables of different lengths share
// it.
void expectArcs(const ArcCase* begin, const ArcCase* end) {
  for (const ArcCase* c = begin; c != end; ++c) {
    // EXPECT lets the remaining rows run after a failure, and the block text in the message tells
    // which row failed.
    EXPECT_EQ(convertedBlock(*c), c->statements) << c->block;
  }
}

TEST(ArcMove, WorkedExamples) {
  // clang-format off
  const ArcCase cases[] = {
      {15, 20, 0, "G03X-500Y500I500", arc("0.00", "90.00", "5.00", "CCLW", "10.00,25.00,0.00")},
      {0, 0, 0, "G02X-500Y500J500", arc("270.00", "180.00", "5.00", "CLW", "-5.00,5.00,0.00")},
      {11.71f, 24.70f, 0, "G02X299Y-299I171J470", arc("70.01", "19.99", "5.00", "CLW", "14.70,21.71,0.00")},
      {10, 15, 2, "G03X500Y500Z-100J500", arc("270.00", "360.00", "5.00", "CCLW", "15.00,20.00,1.00")},
  };
  // clang-format on
  expectArcs(std::begin(cases), std::end(cases));
}

TEST(ArcMove, CounterClockwiseQuadrantsAndOverrides) {
  // clang-format off
  const ArcCase cases[] = {
      {0, 0, 0, "G03X-500Y500I500", arc("0.00", "90.00", "5.00", "CCLW", "-5.00,5.00,0.00")},
      {0, 0, 0, "G03X-500Y-500J500", arc("90.00", "180.00", "5.00", "CCLW", "-5.00,-5.00,0.00")},
      {0, 0, 0, "G03X500Y-500I500", arc("180.00", "270.00", "5.00", "CCLW", "5.00,-5.00,0.00")},
      {0, 0, 0, "G03X500Y500J500", arc("270.00", "360.00", "5.00", "CCLW", "5.00,5.00,0.00")},
      {0, 0, 0, "G03X500Y500J-500", arc("270.00", "360.00", "5.00", "CCLW", "5.00,5.00,0.00")},  // sign of J
      {0, 0, 0, "G03X0Y1000J500", arc("270.00", "270.00", "5.00", "CCLW", "0.00,10.00,0.00")},   // (0,+) a=0
      {0, 0, 0, "G03X-1000Y0I500", arc("0.00", "0.00", "5.00", "CCLW", "-10.00,0.00,0.00")},
      {0, 0, 0, "G03X-1000J500", arc("90.00", "153.43", "5.00", "CCLW", "-10.00,0.00,0.00")},  // (-,0) a=0
      {0, 0, 0, "G03Y-1000I500", arc("180.00", "243.43", "5.00", "CCLW", "0.00,-10.00,0.00")},  // (0,-) b=0
      {0, 0, 0, "G03X1000J500", arc("270.00", "333.43", "5.00", "CCLW", "10.00,0.00,0.00")},    // (+,0) a=0
      {0, 0, 0, "G03X0Y500I433J250", arc("30.00", "60.00", "5.00", "CCLW", "0.00,5.00,0.00")},  // across
      {0, 0, 0, "G03X-300Y-300", arc("90.00", "135.00", "0.00", "CCLW", "-3.00,-3.00,0.00")},   // no I, J
  };
  // clang-format on
  expectArcs(std::begin(cases), std::end(cases));
}

// Clockwise angles fall, so a start on the +X side of the centre is written 360.00 here, where a
// counter-clockwise arc starts at 0.00; a quarter then runs from 360.00 to 270.00.
TEST(ArcMove, ClockwiseQuadrantsAndOverrides) {
  // clang-format off
  const ArcCase cases[] = {
      {0, 0, 0, "G02X500Y-500J500", arc("90.00", "0.00", "5.00", "CLW", "5.00,-5.00,0.00")},
      {0, 0, 0, "G02X500Y500I500", arc("180.00", "90.00", "5.00", "CLW", "5.00,5.00,0.00")},
      {0, 0, 0, "G02X-500Y500J500", arc("270.00", "180.00", "5.00", "CLW", "-5.00,5.00,0.00")},
      {0, 0, 0, "G02X-500Y-500I500", arc("360.00", "270.00", "5.00", "CLW", "-5.00,-5.00,0.00")},
      {0, 0, 0, "G02X-500Y-500I-500", arc("360.00", "270.00", "5.00", "CLW", "-5.00,-5.00,0.00")},
      {0, 0, 0, "G02X1000Y0I500", arc("180.00", "180.00", "5.00", "CLW", "10.00,0.00,0.00")},  // (+,0) b=0
      {0, 0, 0, "G02X0Y1000J500", arc("270.00", "270.00", "5.00", "CLW", "0.00,10.00,0.00")},
      {0, 0, 0, "G02Y1000I500", arc("180.00", "116.57", "5.00", "CLW", "0.00,10.00,0.00")},    // (0,+) b=0
      {0, 0, 0, "G02X-1000I500", arc("360.00", "360.00", "5.00", "CLW", "-10.00,0.00,0.00")},  // (-,0) b=0
      {0, 0, 0, "G02Y-1000J500", arc("90.00", "90.00", "5.00", "CLW", "0.00,-10.00,0.00")},    // (0,-) a=0
      {0, 0, 0, "G02X-500Y500I500", arc("180.00", "206.57", "5.00", "CLW", "-5.00,5.00,0.00")},  // off circle
  };
  // clang-format on
  expectArcs(std::begin(cases), std::end(cases));
}

// The zero replaces the undefined term, not the written angle: G02X300Y300 still starts at 180.00,
// and G03X0Y-500J500, whose end is its centre at 0,-5, still ends at 180.00.
TEST(ArcMove, UndefinedAnglesAreTakenAsZero) {
  // clang-format off
  const ArcCase cases[] = {
      // No I and J on a start formula without the a = 0 test: alpha 0/0.
      {0, 0, 0, "G03X-300Y300", arc("0.00", "45.00", "0.00", "CCLW", "-3.00,3.00,0.00")},
      {0, 0, 0, "G02X300Y300", arc("180.00", "135.00", "0.00", "CLW", "3.00,3.00,0.00")},
      {0, 0, 0, "G03X300Y-300", arc("180.00", "225.00", "0.00", "CCLW", "3.00,-3.00,0.00")},
      // End point on the centre on an end formula without the ex = 0 test: beta 0/0.
      {0, 0, 0, "G03X0Y-500J500", arc("90.00", "180.00", "5.00", "CCLW", "0.00,-5.00,0.00")},
      {0, 0, 0, "G02X0Y500J500", arc("270.00", "180.00", "5.00", "CLW", "0.00,5.00,0.00")},
  };
  // clang-format on
  expectArcs(std::begin(cases), std::end(cases));
}

TEST(ArcMove, BlocksWithoutTravelInThePlaneAreRefusedAsFullCircles) {
  // X-0 counts as no travel, and a Z word alone does not make the block an arc in the plane
  // either.
  for (const char* block : {"G02X0Y0I500", "G03X-0J500", "G02Z-100I500"}) {
    std::string consoleText;
    EXPECT_EQ(convertedBlock({0, 0, 0, block, ""}, &consoleText), "") << block;
    // The console text is compared whole, with the block quoted on its own line. The std::string
    // around the first literal is needed because two character pointers cannot be joined with +.
    EXPECT_EQ(consoleText, std::string("\nОшибка!!! Полная окружность:\n") + block +
                               "\nУдалите данный кадр из UP-программы!!!\n");
  }
}

}  // namespace
