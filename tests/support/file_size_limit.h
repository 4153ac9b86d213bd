#pragma once
// A file-size limit (RLIMIT_FSIZE) on this process for one scope, with
// SIGXFSZ ignored: a write past the limit fails with EFBIG, which the DOS
// layer takes for a full disk (61), so a test meets a full disk without a
// file system of its own. Programs started meanwhile inherit both.
#include <sys/resource.h>

#include <csignal>

namespace mlogtest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldAction_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // The disk has room again.
  void lift() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldAction_);
  }

 private:
  rlimit old_{};
  void (*oldAction_)(int) = SIG_DFL;
};

}  // namespace mlogtest
