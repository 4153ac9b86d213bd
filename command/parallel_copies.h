#pragma once
// The copies of a COPY command run on a few threads ahead of the command,
// which takes their results in the jobs' order, so that it still names each file
// as it goes and asks about each failure in turn; with no threads each copy
// runs when its result is taken.
//
// Why threads at all: the time goes into the kernel's per-file work
// (create, write, set times, start the write-back), which threads overlap.
// bench/copy/copy_threads_bench, the two side by side on ext4 (medians of
// alternating rounds, three runs on a loaded 15-core machine): 2000 files
// of 1-8 KiB in 0.44-0.76x the time of one at a time, 200 of 64 KiB in
// 0.44-0.62x, 20 of 8 MiB in 0.70-0.72x; a backup of 10 small files within
// the noise (0.87-1.54x). A medium that takes one write at a time
// (FolderWriter::oneAtATime) gets none.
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
