#pragma once
// The copies of a COPY command run on a few threads ahead of the command,
// which takes their results in the jobs' order, so that it still names each file
// as it goes and asks about each failure in turn. Files on a disk are
// copied faster this way than one after the other; with no threads each
// copy runs when its result is taken.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "copy_batch.h"

namespace command {

class ParallelCopies {
 public:
  // The jobs from `first` on, on at most `threads` threads (0: none).
  ParallelCopies(const CopyBatch& batch, const std::vector<CopyJob>& jobs, std::size_t first = 0,
                 unsigned threads = maxThreads);
  static constexpr unsigned maxThreads = 4;
  // Stops the work not begun, waits for the rest and drops what it staged
  // that was not taken.
  ~ParallelCopies();
  ParallelCopies(const ParallelCopies&) = delete;
  ParallelCopies& operator=(const ParallelCopies&) = delete;

  // Waits for job `index` and hands over its result; `beforeWaiting` runs
  // first when it is not done yet.
  CopyResult take(std::size_t index, const std::function<void()>& beforeWaiting = {});

 private:
  void work();

  const CopyBatch& batch_;
  const std::vector<CopyJob>& jobs_;
  std::vector<std::optional<CopyResult>> results_;
  std::size_t next_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
};

}  // namespace command
