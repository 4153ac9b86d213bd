/*
 * Writes a file's new content to a temporary file in the target's folder and renames it over the
 * target. The constructor creates the temporary file, writeAll() fills it and commit() renames it.
 * commit() does not sync, so a caller who needs the content to survive a crash calls sync() before
 * it and syncFolder() after it.
 */
#include "durable_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace dos {

// Reads errno, so nothing that may change it can come between the failed call and this one.
void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

namespace {
UniqueFd openFolder(const std::filesystem::path& folder) {
  // The parent path of a bare file name is empty and stands for the current folder.
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throwErrno("open folder");
  return fd;
}
}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target)
    : ownFolder_(openFolder(target.parent_path())), folderFd_(ownFolder_.get()), name_(target.filename().string()) {
  create(0666, true);
}

ReplacementFile::ReplacementFile(int folderFd, std::string name, mode_t permissions, bool targetMayExist)
    : folderFd_(folderFd), name_(std::move(name)) {
  create(permissions, targetMayExist);
}

void ReplacementFile::create(mode_t permissions, bool targetMayExist) {
  // The file being replaced is the target itself, not what a link there
  // leads to: the rename replaces the link.
  struct stat target {};
  bool replacing = targetMayExist && ::fstatat(folderFd_, name_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(target.st_mode);
  // Never more open than the file it becomes, not even while written.
  mode_t creation = replacing ? 0600 : (permissions & 0777);
  for (;;) {
    std::string temporary = temporaryNameFor(name_);
    // Registered before it is created, so the file never exists without its entry.
    registered_.emplace(folderFd_, temporary);
    TemporaryFileCreation making;
    if (!making.allowed()) {
      errno = EINTR;
      throwErrno("create temporary file while the program ends");
    }
    fd_.reset(::openat(folderFd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation));
    if (fd_.valid()) {
      temporary_ = temporary;
      break;
    }
    registered_.reset();
    if (errno != EEXIST) throwErrno("create temporary file");  // EEXIST: left by a killed run
  }
  // The old mode is set exactly, whatever the umask; the mask drops the set-id and sticky bits, so
  // 04755 becomes 0755.
  if (replacing && ::fchmod(fd_.get(), target.st_mode & 0777) != 0) {
    // The unlink and close in discard() may overwrite errno.
    int error = errno;
    discard();
    errno = error;
    throwErrno("set mode");
  }
}

ReplacementFile::~ReplacementFile() { discard(); }

// write may take only part of the data, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
void ReplacementFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_.get(), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("write");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ReplacementFile::sync() {
  if (::fsync(fd_.get()) != 0) throwErrno("fsync");
}

void ReplacementFile::closeData() {
  if (!fd_.close()) throwErrno("close");
}

void ReplacementFile::commit() {
  closeData();
  // If this throws, temporary_ is still set and the destructor removes the file. Once it is
  // cleared, discard() has nothing to unlink.
  if (::renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) != 0) throwErrno("rename");
  temporary_.clear();
  registered_.reset();
}

// May run more than once, as after a failed fchmod: the cleared name keeps it from unlinking
// again.
void ReplacementFile::discard() noexcept {
  if (!temporary_.empty()) ::unlinkat(folderFd_, temporary_.c_str(), 0);
  temporary_.clear();
  registered_.reset();
  fd_.reset();
}

void syncFolder(const std::filesystem::path& folder) {
  UniqueFd fd = openFolder(folder);
  if (::fsync(fd.get()) != 0) throwErrno("fsync folder");
}

}  // namespace dos
