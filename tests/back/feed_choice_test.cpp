// Feed codes chosen for feeds: read back by the converter's own decoder.
#include "back/feed_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cl/feed_codes.h"

namespace {

// A code is band × 100 + mantissa and stands for mantissa × 10^(band − 5), so band 6 with mantissa
// 30 is 630, or 300. The chosen code may differ from the pair tried, since 10 in one band equals 1
// in the next.
TEST(FeedChoice, EveryCodedFeedIsExactAndDecodesBack) {
  std::set<double> feeds;
  for (int band = 3; band <= 7; ++band) {
    for (int mantissa = 1; mantissa <= 99; ++mantissa) {
      double feed = mantissa * std::pow(10.0, band - 5);
      FeedChoice choice = chooseFeedCode(feed);
      EXPECT_TRUE(choice.exact) << feed;
      EXPECT_NE(choice.code % 100, 0) << feed;  // codes ending in 00 lie on a band's bound
      std::optional<double> decoded = decodeFeedCode(static_cast<double>(choice.code));
      ASSERT_TRUE(decoded.has_value()) << choice.code;
      EXPECT_NEAR(*decoded, feed, 1e-9 * feed) << choice.code;
      EXPECT_EQ(feedOfCode(choice.code), *decoded) << choice.code;
      feeds.insert(choice.feed);
    }
  }
  // Of 5 × 99 = 495 pairs, mantissas 10, 20 … 90 repeat 1 to 9 of the next band: 4 × 9 = 36
  // duplicates.
  EXPECT_EQ(feeds.size(), 459u);
}

TEST(FeedChoice, OtherFeedsTakeTheNearestCode) {
  double worst = 0;
  for (double feed = 0.1; feed <= 9900; feed *= 1.0007) {
    FeedChoice choice = chooseFeedCode(feed);
    double error = std::fabs(choice.feed - feed) / feed;
    worst = std::max(worst, error);
    EXPECT_FALSE(choice.clamped);
    EXPECT_NEAR(*decodeFeedCode(static_cast<double>(choice.code)), choice.feed, 1e-9 * feed);
  }
  // The gap is relatively widest between mantissas 10 and 11: midway, at 1.05, the error is 0.05 /
  // 1.05 = 0.0476.
  EXPECT_LE(worst, 0.0477);
  EXPECT_GT(worst, 0.047);  // the bound is reached just above 1, 10, 100 …
  EXPECT_EQ(chooseFeedCode(1.05).feed, 1.0);
  EXPECT_EQ(chooseFeedCode(123.4).code, 612);
}

// Feeds under 0.01, zero included, are raised to the smallest code, 301.
TEST(FeedChoice, FeedsOutsideTheCodesAreClampedOrRaised) {
  FeedChoice high = chooseFeedCode(20000);
  EXPECT_TRUE(high.clamped);
  EXPECT_EQ(high.code, 799);
  EXPECT_EQ(high.feed, 9900);
  EXPECT_EQ(chooseFeedCode(0).code, 301);
  EXPECT_EQ(chooseFeedCode(0.004).feed, 0.01);
  EXPECT_EQ(chooseFeedCode(9900).code, 799);
  EXPECT_FALSE(chooseFeedCode(9900).clamped);
}

// These have mantissa 00 or a band outside 3 to 7.
TEST(FeedChoice, CodesNeverChosenStandForNoFeed) {
  for (int code : {0, 47, 300, 400, 700, 800, 4750, -630}) EXPECT_EQ(feedOfCode(code), 0.0) << code;
}

}  // namespace
