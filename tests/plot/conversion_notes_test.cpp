// The CL lines of each block, kept as runs of variable-length numbers, come
// back block by block as they were added.
#include "plot/conversion_notes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BlockLines, EveryCountComesBackInOrder) {
  const std::vector<std::vector<long long>> cases = {
      {},
      {0},
      {1, 1, 1, 1},
      {1, 2, 1, 2, 0, 0, 3},
      {127, 128, 300, 16384, 1LL << 40, 0},  // numbers of one, two, three and more bytes
  };
  for (const std::vector<long long>& counts : cases) {
    BlockLines blocks;
    for (long long count : counts) addBlockLines(blocks, count);
    BlockLinesCursor cursor = blockLinesCursor(blocks);
    std::vector<long long> back;
    long long lines = 0;
    while (nextBlockLines(cursor, lines)) back.push_back(lines);
    EXPECT_EQ(back, counts);
  }
}

TEST(BlockLines, ARunOfEqualCountsStaysSmall) {
  BlockLines blocks;
  for (int i = 0; i < 1000000; ++i) addBlockLines(blocks, i % 1000 == 999 ? 2 : 1);
  EXPECT_LE(blocks.runs.size(), 6000u);  // a run of 999 ones and a run of one two per thousand blocks
  BlockLinesCursor cursor = blockLinesCursor(blocks);
  long long total = 0;
  long long lines = 0;
  long long count = 0;
  while (nextBlockLines(cursor, lines)) {
    total += lines;
    ++count;
  }
  EXPECT_EQ(count, 1000000);
  EXPECT_EQ(total, 1001000);
}

}  // namespace
