/*
 * Checks decodeFeedCode against a table of codes and expected feeds, where an empty optional means
 * the code must be refused.
 */
#include "cl/feed_codes.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct FeedCase {
  double code;
  std::optional<double> feed;
};

// The expected feeds subtract the band's lower bound and scale the rest: 612 is (612 - 600) x 10 =
// 120, and 4612 gives the same 120 counted from 4600.
TEST(DecodeFeedCode, EveryBandAndBoundary) {
  // clang-format off
  const FeedCase cases[] = {
      {550, 50},        {612, 120},     {705, 500},       {455, 5.5},       {312, 0.12},
      {4612, 120},      {4455, 5.5},    {0, 0},           {-0.0, 0},
      // Every upper bound belongs to the band below it.
      {300, std::nullopt}, {301, 0.01}, {400, 1.0},       {401, 0.1},       {500, 10.0},
      {501, 1},         {600, 100},     {601, 10},        {700, 1000},      {701, 100},
      {4000, 330000},   {4001, std::nullopt}, {4300, std::nullopt}, {4301, 0.01},
      {4400, 1.0},      {4401, 0.1},    {4500, 10.0},     {4501, 1},        {4600, 100},
      {4601, 10},       {4700, 1000},   {4701, 100},      {9999, 529900},
      {250, std::nullopt}, {1, std::nullopt}, {-550, std::nullopt}, {300.5, 0.005},
  };
  // clang-format on
  for (const FeedCase& c : cases) {
    std::optional<double> feed = decodeFeedCode(c.code);
    // A disagreement ends the test here, so both optionals hold a value when they are dereferenced
    // below.
    ASSERT_EQ(feed.has_value(), c.feed.has_value()) << c.code;
    if (feed) {
      EXPECT_NEAR(*feed, *c.feed, 1e-9) << c.code;
    }
  }
}

}  // namespace
