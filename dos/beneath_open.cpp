/*
 * Opens a path relative to a folder descriptor and refuses one that leads out of that folder.
 * openBeneath leaves the check to the kernel's openat2; on ENOSYS it remembers the lack and uses
 * openBeneathByWalk, which opens one component at a time. The walk is stricter: it rejects ".."
 * and follows no symbolic link, where openat2 accepts those that stay beneath.
 */
#include "beneath_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace dos {

namespace {

// Relaxed access is enough: the flag guards no other data, and a stale true costs one more failed
// call.
std::atomic<bool> kernelHasOpenat2{true};

// Closes a descriptor of the walk, keeping errno for the caller.
void closeKeepingErrno(int fd) {
  int error = errno;
  ::close(fd);
  errno = error;
}

}  // namespace

int openBeneath(int folderFd, const char* relative, int flags, mode_t mode) {
  if (kernelHasOpenat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // EAGAIN: a rename somewhere raced the lookup, which the kernel then
    // refuses to trust; it passes on a second try.
    for (int tries = 0;; ++tries) {
      long fd = ::syscall(SYS_openat2, folderFd, relative, &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      // After 16 retries the caller gets the EAGAIN or EINTR itself.
      if ((errno == EAGAIN || errno == EINTR) && tries < 16) continue;
      if (errno != ENOSYS) return -1;
      break;
    }
    kernelHasOpenat2.store(false, std::memory_order_relaxed);
  }
  return openBeneathByWalk(folderFd, relative, flags, mode);
}

int openBeneathByWalk(int folderFd, const char* relative, int flags, mode_t mode) {
  std::string path = relative;
  if (path.empty() || path.front() == '/') {
    errno = EXDEV;
    return -1;
  }
  int at = folderFd;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    std::string part = path.substr(start, slash - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Closing comes before errno is set; folderFd is the caller's and stays open.
      if (at != folderFd) closeKeepingErrno(at);
      errno = EXDEV;
      return -1;
    }
    // For a/b/c this opens a, then b from a's descriptor; c is left for the end, with the caller's
    // flags.
    int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (at != folderFd) closeKeepingErrno(at);
    if (next < 0) return -1;
    at = next;
  }
  std::string last = path.substr(start);
  if (last == "..") {
    if (at != folderFd) closeKeepingErrno(at);
    errno = EXDEV;
    return -1;
  }
  // A trailing slash leaves last empty, so a/b/ opens b itself as ".".
  int fd = ::openat(at, last.empty() ? "." : last.c_str(), flags | O_NOFOLLOW, mode);
  if (at != folderFd) closeKeepingErrno(at);
  return fd;
}

}  // namespace dos
