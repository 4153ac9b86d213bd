#include "fat_medium.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "dos_host_errors.h"
#include "fat_error.h"
#include "fat_journal.h"

namespace dos::fat {

void throwHostError(int error, bool writing, const char* what) {
  // The host's disk (or a file-size limit) is full, not the diskette: to
  // DOS the drive failed to write, as a write fault, which Retry may mend.
  if (writing && (error == ENOSPC || error == EDQUOT || error == EFBIG))
    throw HostError(dos_error::deviceFault, error);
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
  // Zeroed fields make the lock cover the whole file, and l_pid must be 0 for this kind of lock.
  // It belongs to the open file description, so closing another descriptor of the same file does
  // not drop it. The call returns at once when the lock is taken.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_mode == b.st_mode;
}

// Calls visit(name) for each entry of a /proc folder whose name is a number.
template <class Visit>
void numberedEntries(const std::string& folder, Visit&& visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get()))
    if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') visit(std::string(entry->d_name));
}

// Whether a read lease on the image can be had: the kernel refuses one
// while any process has the file open for writing (fcntl(2)), and knows
// every process; it is only taken to ask, and given back at once.
// Nothing when it cannot tell (an image we do not own, a file system
// without leases).
std::optional<bool> openToWriteAnywhere(const std::filesystem::path& path) {
  UniqueFd probe(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!probe.valid()) return std::nullopt;
  if (::fcntl(probe.get(), F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(probe.get(), F_SETLEASE, F_UNLCK);
    return false;
  }
  if (errno == EAGAIN || errno == EBUSY) return true;
  return std::nullopt;
}

// A process we may look into (ours, or any as root) with the path open for
// writing, as its /proc/PID/fd and fdinfo tell.
bool openToWriteElsewhere(const std::filesystem::path& path) {
  const std::string self = std::to_string(::getpid());
  bool found = false;
  numberedEntries("/proc", [&](const std::string& pid) {
    if (found || pid == self) return;
    numberedEntries("/proc/" + pid + "/fd", [&](const std::string& fd) {
      char target[PATH_MAX];
      ssize_t n = ::readlink(("/proc/" + pid + "/fd/" + fd).c_str(), target, sizeof target);
      if (found || n <= 0 || std::string_view(target, static_cast<std::size_t>(n)) != path.native()) return;
      std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
      for (std::string word; info >> word;)
        if (word == "flags:" && info >> word) found = (std::stoul(word, nullptr, 8) & O_ACCMODE) != O_RDONLY;
    });
  });
  return found;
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
    // Another program with the image open to write (mcopy, an emulator):
    // in use, which to DOS is write protected.
    if (writable && kind_ == Kind::imageFile && openToWriteAnywhere(path_) == true)
      throw DosError(dos_error::permissionDenied, "another program has the image open to write");
    if (openNamed(named)) break;
    if (attempt == 8) throwCorrupt("medium keeps changing");
  }
  ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
  if (kind_ == Kind::blockDevice)
    checkDevice();
  else
    recoverJournal();
}

void Medium::refuseOtherWriters() const {
  if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0)
    throw DosError(dos_error::permissionDenied, "another program holds a lock on the medium");
  // A write lease is refused while any other descriptor of the file is
  // open: granted, nobody else has it open at all (it is given back at
  // once). Refused, a reader may be all there is: then the processes we
  // can see are asked.
  if (kind_ == Kind::imageFile && ::fcntl(fd_.get(), F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd_.get(), F_SETLEASE, F_UNLCK);
    return;
  }
  if (openToWriteElsewhere(path_))
    throw DosError(dos_error::permissionDenied, "another program has the medium open to write");
}

// A second descriptor of the image to finish a commit through, with our
// lock; none when it may not be written or another writer has it.
UniqueFd Medium::openToFinish() const {
  struct stat opened {}, mine {};
  if (::fstat(fd_.get(), &mine) != 0 || (mine.st_mode & 0222) == 0) return {};
  UniqueFd fd(::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !sameFile(opened, mine) || !lockForWriting(fd.get())) return {};
  return fd;
}

// An unfinished commit is finished where we may write the image, else read
// as finished; a journal of which nothing reached the image, or a stale one
// (the image changed since), is dropped. So is a torn or foreign one: no
// sector is overwritten before the journal is whole and flushed, so
// nothing of it reached the image; it is removed only under the lock, which
// a writer of ours holds while it writes its journal.
void Medium::recoverJournal() {
  std::optional<JournalRecords> records = readJournal(path_, size_);
  if (!records && !journalBeside(path_)) return;
  bool finish = records && commitToFinish(*records, [this](std::uint64_t offset, void* buffer, std::size_t size) {
                  read(offset, buffer, size);
                });
  UniqueFd other;
  int writer = writable_ ? fd_.get() : (other = openToFinish()).get();
  if (writer < 0) {
    if (finish)
      for (JournalRecord& record : *records) overlay_[record.offset] = std::move(record.after);
    return;
  }
  if (finish)
    for (const JournalRecord& record : *records)
      writeAllAt(writer, record.offset, record.after.data(), record.after.size());
  if (finish && ::fdatasync(writer) != 0) throwHostError(errno, true, "finish the last commit");
  removeJournal(path_);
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
  const std::uint64_t begin = offset;
  const std::size_t wanted = size;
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
  if (!overlay_.empty()) overlay(begin, static_cast<char*>(buffer), wanted);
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
    // A write of 0 bytes sets no errno, so it is reported as a full disk and not retried forever.
    if (n <= 0) throwHostError(n < 0 ? errno : ENOSPC, true, "write medium");
    in += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

void Medium::reserve(std::uint64_t offset, std::size_t size) {
  if (::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(size)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    throwHostError(errno, true, "take room in the image");
}

void Medium::sync() {
  beforeWrite();
  if (::fdatasync(fd_.get()) != 0) throwHostError(errno, true, "flush medium");
}

}  // namespace dos::fat
