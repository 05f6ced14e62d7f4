// The G-code subset read into moves, and every other word refused.
#include "back/gcode_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double mm(ExactLength length) {
  return toMillimetres(length);
}

// One reader takes the lines in order, so each result rests on the units, distance mode, motion
// and position left by the lines before; a line that only sets modes gives no move.
TEST(GcodeReader, ReadsMovesInTheModesInForce) {
  GcodeReader reader;
  ASSERT_FALSE(readGcodeLine(reader, "(a comment) G21 g90 ; and another").move);
  std::optional<SourceMove> rapid = readGcodeLine(reader, "N10 G0 X10 Y-2.5 Z5").move;
  ASSERT_TRUE(rapid);
  EXPECT_EQ(rapid->kind, SourceMoveKind::rapid);
  EXPECT_EQ(mm(rapid->end[1]), -2.5);
  std::optional<SourceMove> line = readGcodeLine(reader, "G91 G1 X1 F250").move;
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, SourceMoveKind::line);
  // G91 makes X1 an increment on the rapid's X10.
  EXPECT_EQ(mm(line->end[0]), 11.0);
  EXPECT_EQ(line->feed, 250.0);
  // Modal G1, inches: 1 inch more in X, the feed 10 inch/min.
  std::optional<SourceMove> inches = readGcodeLine(reader, "G20 X1 F10").move;
  ASSERT_TRUE(inches);
  // G91 still holds, so the end is 11 + 25.4 = 36.4, and the feed 10 × 25.4 = 254 mm/min.
  EXPECT_EQ(mm(inches->end[0]), 36.4);
  EXPECT_EQ(inches->feed, 254.0);
  EXPECT_TRUE(readGcodeLine(reader, "M30").move == std::nullopt);
  EXPECT_TRUE(reader.ended);
}

TEST(GcodeReader, ArcCentresFromOffsetsOrRadius) {
  GcodeReader reader;
  readGcodeLine(reader, "G0 X10 Y0");
  std::optional<SourceMove> arc = readGcodeLine(reader, "G3 X0 Y10 I-10 J0").move;
  ASSERT_TRUE(arc);
  EXPECT_FALSE(arc->clockwise);
  EXPECT_EQ(mm(arc->centre[0]), 0.0);
  EXPECT_EQ(mm(arc->centre[1]), 0.0);
  // R: the short way left of the chord for G3, right of it for G2; R < 0 the long way.
  struct Case {
    const char* line;
    double cx, cy;
  } cases[] = {{"G3 X10 Y0 R10", 10, 10}, {"G2 X10 Y0 R10", 0, 0}, {"G2 X10 Y0 R-10", 10, 10}};
  for (const Case& c : cases) {
    // Reading a line moves the reader, so each case works on a copy. Two circles of radius 10 pass
    // through both 0, 10 and 10, 0, centred on 0, 0 and 10, 10; the sense and the sign of R choose
    // between them.
    GcodeReader from = reader;  // at 0, 10
    std::optional<SourceMove> byRadius = readGcodeLine(from, c.line).move;
    ASSERT_TRUE(byRadius) << c.line;
    EXPECT_NEAR(mm(byRadius->centre[0]), c.cx, 1e-9) << c.line;
    EXPECT_NEAR(mm(byRadius->centre[1]), c.cy, 1e-9) << c.line;
  }
  std::optional<SourceMove> xz = readGcodeLine(reader, "G18 G2 X5 Z2 I-5 K2 P2").move;
  ASSERT_TRUE(xz);
  EXPECT_EQ(xz->plane, ArcPlane::zx);
  EXPECT_EQ(xz->turns, 2);
  EXPECT_EQ(mm(xz->centre[0]), -5.0);
  EXPECT_EQ(mm(xz->centre[2]), 2.0);
}

TEST(GcodeReader, DwellsAndWordsPassedOver) {
  GcodeReader reader;
  GcodeLine dwell = readGcodeLine(reader, "G4 P2.5");
  ASSERT_TRUE(dwell.move);
  EXPECT_EQ(dwell.move->kind, SourceMoveKind::dwell);
  EXPECT_EQ(dwell.move->dwellSeconds, 2.5);
  GcodeLine spindle = readGcodeLine(reader, "S12000 M3 T1 G40 G49 G80 G94 G54");
  EXPECT_EQ(spindle.refused, "");
  // The G words of the line are accepted without being listed; the others keep their order.
  EXPECT_EQ(spindle.passedOver, (std::vector<std::string>{"S12000", "M3", "T1"}));
}

TEST(GcodeReader, RefusesWithTheWordAndChangesNothing) {
  // The word expected is the one to blame: the second of two that clash (X2 after X1), the letter
  // alone when no plain number follows (X#1), or the G word itself when what it needs is absent
  // (G2 without a centre or radius).
  struct Case {
    const char* line;
    const char* word;
  } cases[] = {
      {"G41 D1", "G41"},
      {"G81 X1 Y1 Z-2 R1", "G81"},
      {"M98 P100", "M98"},
      {"G1 X#1", "X"},
      {"G1 X[1+2]", "X"},
      {"O100", "O100"},
      {"G1 X1 X2", "X2"},
      {"G2 X1 Y1", "G2"},
      {"G4", "G4"},
      {"G1 X100000", "X100000"},
      {"G43 H1", "G43"},
      {"G0 X1 (open", "("},
      {"G2 X0 Y0 R5", "R5"},
      {"G17 G2 X1 Y1 I1 K1", "K1"},
      {"G1 X1.2.3", "X1.2.3"},
      {"G28", "G28"},
      {"G0 G1 X1", "G1"},
      {"M0", "M0"},
  };
  for (const Case& c : cases) {
    GcodeReader reader;
    // This gives the reader a motion mode and a position, so that the refusal comes from the
    // case's own line and a half-applied line would show: G1 X1 X2 must leave neither G1 nor X1
    // behind.
    readGcodeLine(reader, "G0 X0 Y0");
    GcodeReader before = reader;
    GcodeLine line = readGcodeLine(reader, c.line);
    EXPECT_EQ(line.refused, c.word) << c.line;
    EXPECT_FALSE(line.why.empty()) << c.line;
    EXPECT_EQ(reader.motion, before.motion) << c.line;
    EXPECT_EQ(reader.position, before.position) << c.line;
  }
  GcodeReader fresh;
  EXPECT_EQ(readGcodeLine(fresh, "X1").refused, "X1");  // no motion mode yet
}

}  // namespace
