// Batches handed from the conversion to a thread that works them beside it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

/// Batches filled by one thread (the filler) and worked, in the order they
/// were handed over, by another that starts with the first batch handed
/// over: a small job of one batch needs no thread. If that thread cannot be
/// started it is not tried again, and every batch is worked by the filler
/// where it is handed over: the same work in the same order, only slower.
/// At most `mostBatches` batches exist at a time (made as they are needed),
/// so that memory stays flat and a filler ahead of the work waits.
///
/// Every member is called by the filler alone; `work` runs on the thread
/// (or on the filler) and touches nothing else of the filler's.
template <typename Batch>
class BatchPipe {
 public:
  /// `work` works one batch and leaves it empty, to be filled again;
  /// `mostBatches` is at least 2 (one filled, one worked).
  BatchPipe(std::function<void(Batch&)> work, std::size_t mostBatches)
      : work_(std::move(work)), mostBatches_(mostBatches) {}
  BatchPipe(const BatchPipe&) = delete;
  BatchPipe& operator=(const BatchPipe&) = delete;
  /// Finishes (`finish`) what was not finished or abandoned.
  ~BatchPipe() { finish(); }

  /// The batch being filled, the filler's alone; none after `finish` or
  /// `abandon`.
  Batch& filling() { return *filling_; }

  /// Hands the batch being filled over and takes an empty one, waiting
  /// while all `mostBatches` are in use. The first call starts the thread.
  void handOver() {
    if (!threadTried_) {
      threadTried_ = true;
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        // no thread: the filler works its batches itself
      }
    }
    if (!thread_.joinable()) {
      work_(*filling_);
      return;
    }
    std::unique_lock<std::mutex> held(lock_);
    full_.push_back(std::move(filling_));
    changed_.notify_all();
    if (spare_.empty() && batches_ < mostBatches_) {
      ++batches_;
      filling_ = std::make_unique<Batch>();
      return;
    }
    changed_.wait(held, [this] { return !spare_.empty(); });
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }

  /// Works the batch being filled after every one handed over, and ends
  /// the thread: on return every batch is worked. Again, it does nothing.
  void finish() {
    if (!thread_.joinable()) {
      if (filling_ != nullptr) {
        work_(*filling_);
        filling_.reset();
      }
      return;
    }
    {
      std::lock_guard<std::mutex> held(lock_);
      if (filling_ != nullptr) {
        full_.push_back(std::move(filling_));
      }
      finished_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  /// Drops the batches not yet worked (the one being filled too) and ends
  /// the thread once the batch it works, if any, is done.
  void abandon() {
    if (!thread_.joinable()) {
      filling_.reset();
      return;
    }
    {
      std::lock_guard<std::mutex> held(lock_);
      full_.clear();
      filling_.reset();
      finished_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  /// The thread: works the batches handed over until none will follow.
  void run() {
    for (;;) {
      std::unique_ptr<Batch> batch;
      {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [this] { return !full_.empty() || finished_; });
        if (full_.empty()) {
          return;
        }
        batch = std::move(full_.front());
        full_.pop_front();
      }
      work_(*batch);
      {
        std::lock_guard<std::mutex> held(lock_);
        spare_.push_back(std::move(batch));
      }
      changed_.notify_all();
    }
  }

  std::function<void(Batch&)> work_;
  std::size_t mostBatches_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> full_;    ///< handed over, in order
  std::vector<std::unique_ptr<Batch>> spare_;  ///< worked, to be filled again
  std::thread thread_;
  std::size_t batches_ = 1;
  bool threadTried_ = false;
  bool finished_ = false;  ///< no batch will follow those in `full_`
  /// Last: the filler reads it for every item, the thread never.
  std::unique_ptr<Batch> filling_ = std::make_unique<Batch>();
};
