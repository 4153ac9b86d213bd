#include "fat_medium.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "dos_host_errors.h"
#include "fat_error.h"

namespace dos::fat {

void throwHostError(int error, bool writing, const char* what) {
  if (error == EFBIG) throw DosError(dos_error::diskFull, what);
  if (error == ENOENT || error == ENOTDIR || error == ENXIO || error == ENODEV || error == ENOMEDIUM)
    throw DosError(dos_error::diskNotReady, what);  // no image file, no medium in the drive
  if (writing && (error == EBUSY || error == EAGAIN))
    throw DosError(dos_error::permissionDenied, what);  // mounted, or locked by another program
  throw DosError(dosErrorFromErrno(error, writing ? Access::write : Access::read), what);
}

namespace {

// Another program with a lock on the image (an emulator that has it in use,
// another COPY) makes it write protected for us; our own lock keeps the
// next one out while we write.
bool lockForWriting(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_mode == b.st_mode;
}

}  // namespace

Medium::Medium(const std::filesystem::path& path, bool writable, std::function<void()> beforeWrite)
    : writable_(writable), beforeWrite_(std::move(beforeWrite)) {
  std::error_code error;
  path_ = std::filesystem::canonical(path, error);
  if (error) throwHostError(error.value(), false, "open medium");
  // Renamed over between the look, the open and the lock: open the new one.
  for (int attempt = 0;; ++attempt) {
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) throwHostError(errno, false, "open medium");
    if (!S_ISREG(named.st_mode) && !S_ISBLK(named.st_mode)) throwCorrupt("neither an image file nor a block device");
    kind_ = S_ISBLK(named.st_mode) ? Kind::blockDevice : Kind::imageFile;
    // A write-protect tab: an image without any write bit stays unwritten, by root too.
    if (writable && kind_ == Kind::imageFile && (named.st_mode & 0222) == 0)
      throw DosError(dos_error::permissionDenied, "image file has no write permission");
    if (openNamed(named)) break;
    if (attempt == 8) throwCorrupt("medium keeps changing");
  }
  ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
  if (kind_ == Kind::blockDevice) checkDevice();
}

// Opens (and to write, locks) the file `named` describes: false, closed,
// when the path names another one by then.
bool Medium::openNamed(const struct stat& named) {
  // O_EXCL on a block device refuses one that is mounted.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
              (writable_ ? O_RDWR | (kind_ == Kind::blockDevice ? O_EXCL : 0) : O_RDONLY);
  int fd = ::open(path_.c_str(), flags);
  if (fd < 0) throwHostError(errno, writable_, "open medium");
  fd_.reset(fd);
  struct stat opened {};
  if (::fstat(fd_.get(), &opened) != 0) throwHostError(errno, false, "open medium");
  bool same = sameFile(opened, named);
  if (same && writable_) {
    if (!lockForWriting(fd_.get())) throw DosError(dos_error::permissionDenied, "medium is locked by another program");
    struct stat now {};
    same = ::stat(path_.c_str(), &now) == 0 && now.st_ino == named.st_ino;
  }
  if (!same) {
    fd_.reset();
    return false;
  }
  links_ = opened.st_nlink;
  size_ = static_cast<std::uint64_t>(opened.st_size);
  return true;
}

// The size of the medium in the drive, and its write-protect switch.
void Medium::checkDevice() {
  int readOnly = 0;
  if (::ioctl(fd_.get(), BLKGETSIZE64, &size_) != 0) size_ = 0;
  if (writable_ && ::ioctl(fd_.get(), BLKROGET, &readOnly) == 0 && readOnly)
    throw DosError(dos_error::permissionDenied, "read-only device");
  if (size_ == 0) throw DosError(dos_error::diskNotReady, "no medium in the device");
}

void Medium::read(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (offset > size_ || size > size_ - offset) throwCorrupt("read outside the medium");
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::pread(fd_.get(), out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwHostError(errno, false, "read medium");
    if (n == 0) throwCorrupt("medium is shorter than it was");
    out += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

void Medium::write(std::uint64_t offset, const void* data, std::size_t size) {
  if (offset > size_ || size > size_ - offset) throwCorrupt("write outside the medium");
  beforeWrite();
  writeAllAt(fd_.get(), offset, data, size);
}

void writeAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
  const auto* in = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, in, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throwHostError(n < 0 ? errno : ENOSPC, true, "write medium");
    in += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

void Medium::sync() {
  beforeWrite();
  if (::fdatasync(fd_.get()) != 0) throwHostError(errno, true, "flush medium");
}

}  // namespace dos::fat
