/*
 * Checks how the text of one block changes a ConverterState: the current point, the centre
 * offsets, the feed, the motion mode, the plane and the dwell. The checks feed raw block text to
 * interpretBlock and read the state's fields afterwards. Modal values such as motionMode and
 * gNumber lie in the state itself and outlive a block, while those under state.block belong to the
 * current one, so resetBlockFields runs between two blocks on the same state.
 */
#include "blocks/block_interpretation.h"

#include <gtest/gtest.h>

#include <string>

#include "state/converter_state.h"

namespace {

// Starts from a default state on each call, with motion mode 1 and plane 17 in force, so nothing
// carries over between cases.
ConverterState interpreted(const std::string& block) {
  ConverterState state;
  interpretBlock(state, block);
  return state;
}

TEST(InterpretBlock, AxisWordsAreIncrementsInHundredthsOfAMillimetre) {
  ConverterState state;
  setStartPoint(state, 1.0f, 2.0f, 3.0f);
  interpretBlock(state, "N10G01X1000Y-500\n");
  // X1000 is 1000 * 0.01 = 10 mm, which takes X from 1 to 11; Y-500 is -5 mm, from 2 to -3.
  EXPECT_DOUBLE_EQ(state.dx, 10.0);
  EXPECT_DOUBLE_EQ(state.dy, -5.0);
  EXPECT_DOUBLE_EQ(state.curX, 11.0);
  EXPECT_DOUBLE_EQ(state.curY, -3.0);
  EXPECT_EQ(state.curZ, 3.0);
  EXPECT_FALSE(state.block.xAbsent);
  EXPECT_FALSE(state.block.yAbsent);
  EXPECT_TRUE(state.block.zAbsent);
  EXPECT_EQ(state.prevX, 1.0);  // prev moves only when the block is emitted
}

TEST(InterpretBlock, ScalesTheSinglePrecisionWordInDouble) {
  ConverterState state = interpreted("X0.1");
  EXPECT_EQ(state.block.xWord, 0.1f);
  // Compared exactly: 0.1f widened to double is about 0.1000000015, so reading the word as a
  // double or scaling it in float would give another increment.
  EXPECT_EQ(state.dx, static_cast<double>(0.1f) * 0.01);
}

TEST(InterpretBlock, WordsWithoutNumberArePresentWithValueZero) {
  ConverterState state = interpreted("X-Y.Z+-5");
  EXPECT_FALSE(state.block.xAbsent);
  EXPECT_FALSE(state.block.yAbsent);
  EXPECT_FALSE(state.block.zAbsent);
  EXPECT_EQ(state.dx, 0.0);
  EXPECT_EQ(state.dy, 0.0);
  EXPECT_EQ(state.curZ, 0.0);
}

TEST(InterpretBlock, NoAxisWords) {
  ConverterState state = interpreted("N100M05\n");
  EXPECT_TRUE(state.block.xAbsent && state.block.yAbsent && state.block.zAbsent);
  EXPECT_EQ(state.dx, 0.0);
}

TEST(InterpretBlock, CentreOffsetsKeepTheirSignAndFeedIsRaw) {
  ConverterState state = interpreted("G2X100I-250J500F550");
  EXPECT_DOUBLE_EQ(state.iOffset, -2.5);
  EXPECT_DOUBLE_EQ(state.jOffset, 5.0);
  EXPECT_TRUE(state.block.feedPresent);
  EXPECT_EQ(state.block.feedWord, 550.0f);

  ConverterState withoutCentre = interpreted("X100");
  EXPECT_EQ(withoutCentre.iOffset, 0.0);
  EXPECT_FALSE(withoutCentre.block.feedPresent);
}

TEST(InterpretBlock, OnlyTheFirstOccurrenceOfADecimalWordCounts) {
  EXPECT_DOUBLE_EQ(interpreted("X100X200").dx, 1.0);
  // The first X has a blank after it and so no value; the later X100 does not stand in for it.
  EXPECT_TRUE(interpreted("X Y1 X100").block.xAbsent);
}

// Mode and plane are those in force after the whole block; dwell is 4 if the block holds a G4,
// else 0.
struct GCase {
  const char* block;
  int motionMode;
  int plane;
  int dwell;
};

TEST(InterpretBlock, AppliesEveryGWordLeftToRight) {
  // clang-format off
  const GCase cases[] = {
      {"G1G2", 2, 17, 0},        {"G03", 3, 17, 0},        {"G0X100", 1, 17, 0},  // rapid traverse keeps the
                                                                                  // interpolation
      {"G18G2", 2, 18, 0},       {"G19", 1, 19, 0},        {"G17", 1, 17, 0},      {"G4X100", 1, 17, 4},
      {"G2G.", 2, 17, 0},                            // G. applies the last number again
      {"G18G-", 1, 18, 0},       {"GG3", 3, 17, 0},  // a G without value is skipped
      {"G4294967298", 2, 17, 0},                     // 2^32 + 2
      {"G1.5", 1, 17, 0},        {"G02X1Y1G01", 1, 17, 0}, {"G5G20G90", 1, 17, 0},
  };
  // clang-format on
  for (const GCase& c : cases) {
    ConverterState state = interpreted(c.block);
    EXPECT_EQ(state.motionMode, c.motionMode) << c.block;
    EXPECT_EQ(state.plane, c.plane) << c.block;
    EXPECT_EQ(state.block.dwell, c.dwell) << c.block;
  }
}

TEST(InterpretBlock, GNumberCarriesOverToTheNextBlock) {
  ConverterState state;
  interpretBlock(state, "G3");
  // Must leave gNumber alone, since the G. below has no number of its own.
  resetBlockFields(state);
  interpretBlock(state, "G.X1");  // the last G number, 3, again
  EXPECT_EQ(state.gNumber, 3);
  EXPECT_EQ(state.motionMode, 3);
}

TEST(InterpretBlock, DwellTakesItsXIncrementBack) {
  ConverterState state;
  setStartPoint(state, 5.0f, 0.0f, 0.0f);
  // X goes from 5 to 7 and back to 5, while the Y and Z increments stay.
  interpretBlock(state, "G04X200Y100Z-50");
  EXPECT_EQ(state.block.dwell, 4);
  EXPECT_DOUBLE_EQ(state.curX, 5.0);
  EXPECT_DOUBLE_EQ(state.curY, 1.0);
  EXPECT_DOUBLE_EQ(state.curZ, -0.5);

  ConverterState twice;
  // One X word adds 2 mm and two G4 words subtract it: 0 + 2 - 2 - 2 = -2.
  interpretBlock(twice, "G4X200G4");
  EXPECT_DOUBLE_EQ(twice.curX, -2.0);  // taken back once per G4
}

TEST(InterpretBlock, RefusesAWholeBlockWithANumberBeyondSinglePrecision) {
  const std::string huge(40, '9');
  for (const std::string& block :
       {"G2X100Y" + huge, "X" + huge, "G3F" + huge + "X5", "I" + huge, "J-" + huge, "Z" + huge}) {
    ConverterState state;
    setStartPoint(state, 1.0f, 1.0f, 1.0f);
    interpretBlock(state, block);
    // In the first block G2X100 stands before the bad Y word, so applying words while reading
    // would already have set mode 2 and moved X to 2.
    EXPECT_TRUE(state.block.invalidNumber) << block;
    EXPECT_EQ(state.curX, 1.0) << block;
    EXPECT_EQ(state.curY, 1.0) << block;
    EXPECT_EQ(state.curZ, 1.0) << block;
    EXPECT_EQ(state.motionMode, 1) << block;
    EXPECT_FALSE(state.block.feedPresent) << block;
  }
}

}  // namespace
