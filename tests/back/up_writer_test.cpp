// Part-program blocks written from source moves, every circular block
// checked with the converter's own arc code.
#include "back/up_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "back/arc_split.h"

namespace {

struct Written {
  TextSink sink;
  UpWriter writer;
  std::string text() const { return std::string(sinkText(sink)); }
};

void start(Written& w, std::array<long long, 3> at) {
  startUpWriter(w.writer, w.sink, at,
                {static_cast<float>(gridToMillimetres(at[0])), static_cast<float>(gridToMillimetres(at[1])),
                 static_cast<float>(gridToMillimetres(at[2]))});
}

ExactPoint point(double x, double y, double z = 0) {
  return {fromMillimetres(x), fromMillimetres(y), fromMillimetres(z)};
}

SourceMove arcTo(ExactPoint end, ExactPoint centre, bool clockwise) {
  SourceMove move;
  move.kind = SourceMoveKind::arc;
  move.end = end;
  move.centre = centre;
  move.clockwise = clockwise;
  return move;
}

TEST(ArcCheck, RefusesTheBlockWhoseZeroIncrementPicksTheOtherSide) {
  // From -0.05, 10 about 0, 0 to -0.17, 10.00 (Y rounds to no travel): the
  // converter takes the centre on the other side and turns 359.89°.
  Written w;
  start(w, {-5, 1000, 0});
  EXPECT_FALSE(writeArcBlock(w.writer, {-17, 1000, 0}, {0, 0}, false, 0));
  EXPECT_EQ(w.text(), "");
  EXPECT_EQ(w.writer.blockNumber, 0);
  // The same arc from the source: written in pieces that convert as meant.
  writeSourceArc(w.writer, arcTo(point(-0.17, 9.998555), point(0, 0), false), point(-0.05, 9.999875), 0);
  EXPECT_EQ(w.writer.grid, (std::array<long long, 3>{-17, 1000, 0}));
  EXPECT_EQ(w.text().find("G03X-12I5J1000"), std::string::npos) << w.text();
}

TEST(ArcSplit, FullCirclesTakeFourOrFiveBlocksOnTheAxes) {
  Written onAxis;
  start(onAxis, {1000, 0, 0});
  writeSourceArc(onAxis.writer, arcTo(point(10, 0), point(0, 0), false), point(10, 0), 0);
  EXPECT_EQ(onAxis.text(),
            "N1G03X-1000Y1000I1000\r\nN2X-1000Y-1000J1000\r\nN3X1000Y-1000I1000\r\nN4X1000Y1000J1000\r\n");
  Written offAxis;
  start(offAxis, {0, 0, 0});
  writeSourceArc(offAxis.writer, arcTo(point(0, 0), point(15, 15), true), point(0, 0), 0);
  EXPECT_EQ(offAxis.writer.arcBlocks, 5);
  EXPECT_EQ(offAxis.writer.grid, (std::array<long long, 3>{0, 0, 0}));
}

TEST(ArcSplit, HelixZSharedBySweepAndTinyArcsStraight) {
  Written helix;
  start(helix, {1000, 0, 0});
  writeSourceArc(helix.writer, arcTo(point(-10, 0, -4), point(0, 0), false), point(10, 0), 0);
  EXPECT_EQ(helix.text(), "N1G03X-1000Y1000Z-200I1000\r\nN2X-1000Y-1000Z-200J1000\r\n");
  Written tiny;
  start(tiny, {0, 0, 0});
  // R = 0.003 mm: no piece can be an arc block; nothing strays beyond the grid step.
  writeSourceArc(tiny.writer, arcTo(point(0.006, 0), point(0.003, 0), true), point(0, 0), 0);
  EXPECT_EQ(tiny.writer.arcBlocks, 0);
  EXPECT_EQ(tiny.writer.grid, (std::array<long long, 3>{1, 0, 0}));
}

TEST(UpWriter, LongMovesKeepWordsWithinSevenDigits) {
  Written w;
  start(w, {-6000000, 0, 0});
  writeStraightMove(w.writer, {6000000, 10, 0}, 799);
  EXPECT_EQ(w.text(), "N1X6000000Y5F799\r\nN2X6000000Y5\r\n");
  writeStraightMove(w.writer, {6000000, 10, 0}, 799);  // no travel: nothing
  writeDwellBlock(w.writer, 150);
  finishUpWriter(w.writer);
  EXPECT_TRUE(w.text().ends_with("\nN3G04X150\r\nN4M02\r\n")) << w.text();
}

}  // namespace
