/*
 * Creates a uniquely named temporary file next to the target, takes the new content through its
 * descriptor and renames it over the target. A caller writes, syncs, closes and commits in that
 * order, then calls syncFolder if the rename itself must survive a crash. A non-empty temporary_
 * means there is still a file to remove, which is how the destructor tells an abandoned
 * replacement from a committed one.
 */
#include "durable_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace dos {

void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

namespace {
int openFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which here means the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno("open folder");
  return fd;
}
}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target, bool targetMayExist)
    : folderFd_(openFolder(target.parent_path())), ownsFolder_(true), name_(target.filename().string()) {
  // The destructor does not run when a constructor throws, so the folder must be closed here.
  try {
    create(targetMayExist);
  } catch (...) {
    ::close(folderFd_);
    throw;
  }
}

ReplacementFile::ReplacementFile(int folderFd, std::string name, bool targetMayExist)
    : folderFd_(folderFd), name_(std::move(name)) {
  create(targetMayExist);
}

void ReplacementFile::create(bool targetMayExist) {
  // The pid and a counter make the name unique; one left by a killed run is skipped.
  static const std::string pid = std::to_string(::getpid());
  static std::atomic<unsigned> counter{0};
  // For A.TXT, pid 77 and counter 0 this gives .A.TXT.mlog-77-0.
  std::string prefix = "." + name_ + ".mlog-" + pid + "-";
  for (;;) {
    std::string name = prefix + std::to_string(counter++);
    fd_ = ::openat(folderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = name;
      break;
    }
    if (errno != EEXIST) throwErrno("create temporary file");
  }
  // Only a regular file hands on its mode: a link at the name is replaced,
  // not followed, so its target's mode is none of the new file's business.
  struct stat st {};
  if (targetMayExist && ::fstatat(folderFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode) && ::fchmod(fd_, st.st_mode & 07777) != 0) {
    // The unlink and close in discard() may overwrite errno.
    int error = errno;
    discard();
    errno = error;
    throwErrno("set mode");
  }
}

ReplacementFile::~ReplacementFile() {
  discard();
  if (ownsFolder_) ::close(folderFd_);
}

void ReplacementFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than asked: after 4 of 10, the loop goes on with the other 6.
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("write");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ReplacementFile::sync() {
  if (::fsync(fd_) != 0) throwErrno("fsync");
}

void ReplacementFile::closeData() {
  int fd = fd_;
  // Cleared before the close, even a failing one, so discard() cannot close a reused descriptor
  // number.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) throwErrno("close");
}

void ReplacementFile::commit() {
  closeData();
  if (::renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) != 0) throwErrno("rename");
  // Reached only after the rename; if that throws, the name stays set and discard() still removes
  // the file.
  temporary_.clear();
}

void ReplacementFile::discard() noexcept {
  if (!temporary_.empty()) ::unlinkat(folderFd_, temporary_.c_str(), 0);
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void syncFolder(const std::filesystem::path& folder) {
  int fd = openFolder(folder);
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  errno = error;
  if (result != 0) throwErrno("fsync folder");
}

}  // namespace dos
