/*
 * Builds a file's new content in a temporary beside the target and swaps it in with one rename.
 * For content that must survive a crash the order is writeAll, sync, commit, then syncFolder on
 * the parent, since commit syncs nothing itself. A non-empty temporary_ means there is still a
 * file to remove, which discard and the destructor rely on.
 */
#include "durable_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace console {

void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

namespace {
mode_t defaultMode() {
  // The mask can only be read by setting it, so it is put straight back; 022 gives mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string pattern = (target_.parent_path() / ("." + target_.filename().string() + ".mlog-XXXXXX")).string();
  // Fills in the X's in place, so pattern then holds the real name. The file starts as 0600, hence
  // the fchmod below.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throwErrno("create temporary file");
  temporary_ = pattern;
  struct stat st {};
  mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultMode();
  if (::fchmod(fd_, mode) != 0) {
    int error = errno;
    // The destructor does not run when the constructor throws, so cleanup happens here.
    discard();
    errno = error;
    throwErrno("set mode");
  }
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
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
  // Cleared before close, so a failed close is not repeated by discard.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) throwErrno("close");
}

void ReplacementFile::commit() {
  closeData();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throwErrno("rename");
  // Reached only after the rename worked; a failed one leaves the name set for discard.
  temporary_.clear();
}

void ReplacementFile::discard() noexcept {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno("open folder");
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  errno = error;
  if (result != 0) throwErrno("fsync folder");
}

}  // namespace console
