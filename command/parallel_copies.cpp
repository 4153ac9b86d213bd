/*
 * Workers claim jobs in order through next_ and store each result at its job's index, where take
 * picks it up. mutex_ guards next_, stop_ and results_, but is released during a copy so that
 * copies can overlap.
 */
#include "parallel_copies.h"

#include <algorithm>

namespace command {

ParallelCopies::ParallelCopies(const CopyBatch& batch, const std::vector<CopyJob>& jobs, std::size_t first,
                               unsigned threads)
    : batch_(batch), jobs_(jobs), results_(jobs.size()), next_(first) {
  // With 4 threads allowed, 8 processors, 10 jobs and `first` 8, two workers start. The inner min
  // keeps a `first` past the end from wrapping below zero.
  std::size_t count = std::min<std::size_t>(
      {threads, std::max(1u, std::thread::hardware_concurrency()), jobs.size() - std::min(first, jobs.size())});
  for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

ParallelCopies::~ParallelCopies() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  for (std::thread& worker : workers_) worker.join();
}

void ParallelCopies::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_ && next_ < jobs_.size()) {
    std::size_t index = next_++;
    lock.unlock();
    CopyResult result = batch_.copy(jobs_[index]);
    lock.lock();
    results_[index] = std::move(result);
    done_.notify_all();
  }
}

CopyResult ParallelCopies::take(std::size_t index, const std::function<void()>& beforeWaiting) {
  if (workers_.empty()) {
    if (beforeWaiting) beforeWaiting();
    return batch_.copy(jobs_[index]);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (!results_[index] && beforeWaiting) {
    // Unlocked so that workers can store results while the callback runs.
    lock.unlock();
    beforeWaiting();
    lock.lock();
  }
  done_.wait(lock, [&] { return results_[index].has_value(); });
  CopyResult result = std::move(*results_[index]);
  // A result can be taken once; with workers, a second take of the same index would wait forever.
  results_[index].reset();
  return result;
}

}  // namespace command
