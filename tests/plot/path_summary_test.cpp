// The first pass: extents with the arcs' widest points, colour levels by
// depth, feeds, counts and length.
#include "plot/path_summary.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plot/cl_reader.h"

namespace {

PathSummary summaryOf(const std::string& statements) {
  const std::string text = statements + "      FINI";
  ClReader reader = memoryClReader(text);
  PathSummary summary;
  PathStep step;
  while (readStep(reader, step)) {
    addStep(summary, step);
  }
  return summary;
}

TEST(PathSummary, ArcsReachTheirWidestPoints) {
  // A counter-clockwise half circle over the top, then a clockwise quarter
  // down through -Y: the extents are the circles', not the end points'.
  PathSummary s = summaryOf(
      "      FROM/0.00,0.00,0.00\r\n"
      "      ARCSLP/START,0.00,ENDARC,0.00,RADIUS,5.00,CCLW\r\n\tGOTO/-10.00,0.00,0.00\r\n"
      "      ARCSLP/START,135.00,ENDARC,45.00,RADIUS,2.00,CLW\r\n\tGOTO/-7.17,0.00,0.00\r\n"
      "      ARCSLP/START,180.00,ENDARC,315.00,RADIUS,3.00,CCLW\r\n\tGOTO/-2.05,-2.12,-1.00\r\n");
  EXPECT_NEAR(s.extents.max.y, 5.0, 1e-9);
  EXPECT_NEAR(s.extents.max.x, 0.0, 1e-9);
  EXPECT_NEAR(s.extents.min.x, -10.0, 1e-9);
  EXPECT_NEAR(s.extents.min.y, -3.0, 1e-7);  // the third arc passes 270°
  EXPECT_EQ(s.extents.min.z, -1.0);
  EXPECT_EQ(s.moves, 3);
  EXPECT_EQ(s.arcs, 3);
  EXPECT_EQ(s.offCircleArcs, 0);
}

TEST(PathSummary, LengthCountsHelixAndStraightPieces) {
  PathSummary s = summaryOf(
      "      FROM/0.00,0.00,0.00\r\n      GOTO/3.00,4.00,0.00\r\n      GOTO/3.00,4.00,-2.00\r\n"
      "      ARCSLP/START,0.00,ENDARC,180.00,RADIUS,1.00,CCLW\r\n\tGOTO/1.00,4.00,-2.00\r\n"
      // radius 0: only the straight piece to the end point, 3 mm
      "      ARCSLP/START,0.00,ENDARC,90.00,RADIUS,0.00,CCLW\r\n\tGOTO/1.00,7.00,-2.00\r\n");
  EXPECT_NEAR(s.length, 5.0 + 2.0 + 3.14159265 + 3.0, 1e-6);
  EXPECT_EQ(s.offCircleArcs, 1);
}

TEST(PathSummary, MovesAreColouredByTheirDeepestPoint) {
  PathSummary s = summaryOf(
      "      FROM/0.00,0.00,5.00\r\n      GOTO/1.00,0.00,5.00\r\n      GOTO/1.00,0.00,-2.00\r\n"
      "      GOTO/2.00,0.00,-2.00\r\n      GOTO/2.00,0.00,0.00\r\n      GOTO/3.00,0.00,0.00\r\n");
  ASSERT_EQ(zLevelCount(s), 3u);
  EXPECT_FALSE(s.banded);
  EXPECT_EQ(zLevelOf(s, 5.0), 0u);  // highest first
  EXPECT_EQ(zLevelOf(s, 0.0), 1u);
  EXPECT_EQ(zLevelOf(s, -2.0), 2u);  // the plunge to -2 and the retract from it
  EXPECT_EQ(zLevelRange(s, 2).low, -2.0);
}

TEST(PathSummary, ManyDepthsBecomeBandsOfEqualHeight) {
  std::string statements = "      FROM/0.00,0.00,0.00\r\n";
  for (int i = 0; i <= 20; ++i) {
    statements += "      GOTO/" + std::to_string(i) + ".00,0.00,-" + std::to_string(i) + ".00\r\n";
  }
  PathSummary s = summaryOf(statements);
  ASSERT_TRUE(s.banded);
  EXPECT_EQ(zLevelCount(s), maxZLevels);
  EXPECT_EQ(zLevelOf(s, 0.0), 0u);
  EXPECT_EQ(zLevelOf(s, -20.0), maxZLevels - 1);
  EXPECT_EQ(zLevelOf(s, -10.0), maxZLevels / 2);
  EXPECT_EQ(zLevelRange(s, 0).high, 0.0);
  EXPECT_EQ(zLevelRange(s, maxZLevels - 1).low, -20.0);
}

TEST(PathSummary, BandsNameTheZRangeOfThePath) {
  // From Z 5 down to depths 0 … -20: the highest depth is 0 (the plunge's
  // lower end), the path reaches 5. The colours go by the depths; the top
  // band's range reaches up to 5, so that it agrees with the extents.
  std::string statements = "      FROM/0.00,0.00,5.00\r\n";
  for (int i = 0; i <= 20; ++i) {
    statements += "      GOTO/" + std::to_string(i) + ".00,0.00,-" + std::to_string(i) + ".00\r\n";
  }
  PathSummary s = summaryOf(statements);
  ASSERT_TRUE(s.banded);
  EXPECT_EQ(s.highestDepth, 0.0);
  EXPECT_EQ(s.extents.max.z, 5.0);
  EXPECT_EQ(zLevelRange(s, 0).high, 5.0);
  EXPECT_EQ(zLevelRange(s, 0).low, -2.5);  // bands of 2.5 mm of depth, as without the start above
  EXPECT_EQ(zLevelRange(s, 1).high, -2.5);
  EXPECT_EQ(zLevelRange(s, maxZLevels - 1).low, -20.0);
  EXPECT_EQ(zLevelOf(s, 0.0), 0u);
  EXPECT_EQ(zLevelOf(s, -2.0), 0u);
  EXPECT_EQ(zLevelOf(s, -3.0), 1u);
  EXPECT_EQ(zLevelOf(s, -20.0), maxZLevels - 1);
}

TEST(PathSummary, DepthsOutsideTheBandsStillHaveALevel) {
  // Nine depths a hair apart: a depth far outside their bands (from a file
  // that changed since) is an enormous or infinite share of their height.
  std::string statements = "      FROM/0.00,0.00,0.00\r\n";
  for (int i = 0; i < 9; ++i) {
    statements += "      GOTO/1.00,0.00,-0." + std::string(300, '0') + std::to_string(i + 1) + "\r\n";
  }
  PathSummary s = summaryOf(statements);
  ASSERT_TRUE(s.banded);
  constexpr double infinity = std::numeric_limits<double>::infinity();
  for (double depth : {-1e9, -1e300, -infinity, 1e9, infinity, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_LT(zLevelOf(s, depth), maxZLevels) << depth;
  }
  EXPECT_EQ(zLevelOf(s, -1e9), maxZLevels - 1);
  EXPECT_EQ(zLevelOf(s, 1e9), 0u);
}

TEST(PathSummary, FeedsOnceEachInTheOrderTheyCome) {
  std::string statements = "      FEDRAT/120.0\r\n      FEDRAT/5.5\r\n      FEDRAT/120.0\r\n";
  PathSummary s = summaryOf(statements);
  ASSERT_EQ(s.feedCount, 2u);
  EXPECT_EQ(s.feeds[0], 120.0);
  EXPECT_EQ(s.feeds[1], 5.5);
  EXPECT_FALSE(s.moreFeeds);
  for (int f = 1; f <= 10; ++f) statements += "      FEDRAT/" + std::to_string(f) + ".0\r\n";
  s = summaryOf(statements);
  EXPECT_EQ(s.feedCount, maxListedFeeds);
  EXPECT_TRUE(s.moreFeeds);
}

}  // namespace
