// The hand-over queue of the picture and the page: every batch is worked
// once, in the order handed over, within the batches allowed; an abandoned
// queue works nothing more than it was handed.
#include "plot/batch_pipe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <vector>

namespace {

struct Numbers {
  std::vector<int> items;
};

/// What the worker saw: the items in the order worked, and which batches
/// (by address) carried them.
struct Worked {
  std::vector<int> items;
  std::set<const Numbers*> batches;

  void take(Numbers& batch) {
    items.insert(items.end(), batch.items.begin(), batch.items.end());
    batches.insert(&batch);
    batch.items.clear();
  }
};

TEST(BatchPipe, WorksEveryBatchOnceInOrderWithinItsBatches) {
  for (int handedOver : {0, 1, 2, 50}) {
    SCOPED_TRACE(handedOver);
    Worked worked;
    std::vector<int> expected;
    {
      BatchPipe<Numbers> pipe([&worked](Numbers& batch) { worked.take(batch); }, 3);
      int next = 0;
      for (int batch = 0; batch < handedOver; ++batch) {
        for (int i = 0; i < 100; ++i) {
          pipe.filling().items.push_back(next);
          expected.push_back(next++);
        }
        pipe.handOver();
      }
      pipe.filling().items.push_back(next);  // the last batch, never handed over
      expected.push_back(next);
      pipe.finish();
      pipe.finish();  // again: nothing more
    }
    EXPECT_EQ(worked.items, expected);
    EXPECT_LE(worked.batches.size(), 3u);
  }
}

TEST(BatchPipe, TheDestructorFinishes) {
  Worked worked;
  {
    BatchPipe<Numbers> pipe([&worked](Numbers& batch) { worked.take(batch); }, 2);
    pipe.filling().items = {1, 2};
    pipe.handOver();
    pipe.filling().items = {3};
  }
  EXPECT_EQ(worked.items, (std::vector<int>{1, 2, 3}));
}

TEST(BatchPipe, AnAbandonedPipeWorksAtMostWhatWasHandedOver) {
  for (int handedOver : {0, 1, 5}) {
    SCOPED_TRACE(handedOver);
    Worked worked;
    {
      BatchPipe<Numbers> pipe([&worked](Numbers& batch) { worked.take(batch); }, 4);
      for (int batch = 0; batch < handedOver; ++batch) {
        pipe.filling().items = {batch};
        pipe.handOver();
      }
      pipe.filling().items = {-1};  // being filled: dropped
      pipe.abandon();
    }
    // Some of those handed over may have been worked before the abandon,
    // in order; the one being filled never is.
    ASSERT_LE(worked.items.size(), static_cast<std::size_t>(handedOver));
    for (std::size_t i = 0; i < worked.items.size(); ++i) {
      EXPECT_EQ(worked.items[i], static_cast<int>(i));
    }
  }
}

}  // namespace
