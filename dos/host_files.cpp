#include "host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <system_error>

#include "beneath_open.h"
#include "dos_error.h"
#include "dos_host_errors.h"
#include "durable_replace.h"
#include "temporary_files.h"

namespace dos {

namespace {

// So many staged files keep their descriptor to the commit; a commit of
// more flushes the file system once instead of each file.
constexpr int maxKeptOpen = 16;

// A call that fails with errno, as the DOS error of a write.
template <class Call>
void writing(Call&& call) {
  try {
    call();
  } catch (const std::system_error& error) {
    throwHostError(error.code().value(), Access::write);
  }
}

class HostStagedFile : public StagedFile {
 public:
  HostStagedFile(std::shared_ptr<HostFolder> folder, const std::string& name, mode_t permissions, bool nameMayExist)
      : folder_(std::move(folder)), file_(folder_->fd.get(), name, permissions, nameMayExist) {}
  ~HostStagedFile() override {
    if (kept_) folder_->keptOpen.fetch_sub(1);
  }

  void write(const char* data, std::size_t size) override {
    writing([&] { file_.writeAll(data, size); });
  }
  int hostDescriptor() const override { return file_.fd(); }

  void narrowPermissions(mode_t allowed) override {
    struct stat st {};
    if (::fstat(file_.fd(), &st) != 0) throwHostError(errno, Access::write);
    if ((st.st_mode & ~allowed & 0777) != 0 && ::fchmod(file_.fd(), st.st_mode & allowed & 0777) != 0)
      throwHostError(errno, Access::write);
  }

  void finish(const FileFacts* timesOf) override {
    if (timesOf) {
      const timespec times[2] = {timesOf->accessed, timesOf->modified};
      if (::futimens(file_.fd(), times) != 0) throwHostError(errno, Access::write);
    }
    // Start writing it out now, so that the flush at the commit finds little left.
    ::sync_file_range(file_.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (folder_->keptOpen.fetch_add(1) < maxKeptOpen) {
      kept_ = true;
      return;
    }
    folder_->keptOpen.fetch_sub(1);
    writing([&] { file_.closeData(); });
  }

  bool kept() const { return kept_; }
  ReplacementFile& file() { return file_; }

 private:
  std::shared_ptr<HostFolder> folder_;  // open while the temporary file is
  ReplacementFile file_;
  bool kept_ = false;
};

}  // namespace

int openBelow(int rootFd, const std::string& relative, int flags, bool followLinks) {
  if (!followLinks) return openBeneath(rootFd, relative.c_str(), flags | O_CLOEXEC);
  return ::openat(rootFd, relative.c_str(), flags | O_CLOEXEC);
}

std::uint64_t freeBytesOn(int fd) {
  struct statvfs fs {};
  if (::fstatvfs(fd, &fs) != 0) throwHostError(errno, Access::read);
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

bool leadsNowhere(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == EXDEV || error == ENXIO;
}

std::unique_ptr<ReadFile> HostFolderReader::openFile(const std::string& name) const {
  std::string relative = prefix_ + name;
  // Not blocking: a FIFO opens at once, and is then refused. A regular file
  // that another program holds a lease on is waited for, as a plain open
  // would, until the kernel breaks the lease.
  UniqueFd fd;
  for (;;) {
    fd = UniqueFd(openBelow(root_.get(), relative, O_RDONLY | O_NONBLOCK | O_NOCTTY, followLinks_));
    if (fd.valid() || errno != EWOULDBLOCK) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!fd.valid()) {
    if (leadsNowhere(errno)) throw DosError(dos_error::fileNotFound);
    throwHostError(errno, Access::read);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throwHostError(errno, Access::read);
  if (!S_ISREG(st.st_mode)) throw DosError(dos_error::fileNotFound);
  // Reads wait again, as they may on a network or user-space file system.
  // No other status flag was set, so none is cleared.
  ::fcntl(fd.get(), F_SETFL, 0);
  return std::make_unique<HostReadFile>(std::move(fd), st);
}

FileFacts factsOf(const struct stat& st) {
  FileFacts facts;
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
  facts.permissions = st.st_mode & 0777;
  facts.accessed = st.st_atim;
  facts.modified = st.st_mtim;
  facts.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return facts;
}

std::size_t HostReadFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throwHostError(errno, Access::read);
  }
}

HostFolderWriter::HostFolderWriter(UniqueFd folder, bool followLinks)
    : folder_(std::make_shared<HostFolder>(std::move(folder))), followLinks_(followLinks) {
  sweepLeftoverTemporaryFiles(folder_->fd.get());
}

std::unique_ptr<StagedFile> HostFolderWriter::stage(const std::string& name, mode_t permissions, bool nameMayExist) {
  try {
    return std::make_unique<HostStagedFile>(folder_, name, permissions, nameMayExist);
  } catch (const std::system_error& error) {
    throwHostError(error.code().value(), Access::write);
  }
}

CommitResult HostFolderWriter::commit(std::vector<std::unique_ptr<StagedFile>>& files) {
  CommitResult result;
  try {
    bool allKept = true;
    for (auto& file : files) allKept = allKept && static_cast<HostStagedFile&>(*file).kept();
    // Either reports the write-back errors of every file since it was opened.
    if (allKept) {
      for (auto& file : files) static_cast<HostStagedFile&>(*file).file().sync();
    } else if (!files.empty() && ::syncfs(folder_->fd.get()) != 0) {
      throwErrno("syncfs");
    }
    for (auto& file : files) {
      static_cast<HostStagedFile&>(*file).file().commit();
      ++result.done;
    }
    if (!files.empty() && ::fsync(folder_->fd.get()) != 0) throwErrno("fsync folder");
  } catch (const std::system_error& failure) {
    result.hostError = failure.code().value();
    result.dosError = dosErrorFromErrno(result.hostError, Access::write);
  }
  files.clear();  // removes the temporary files not renamed
  return result;
}

std::optional<FileFacts> HostFolderWriter::facts(const std::string& name) const {
  struct stat st {};
  if (::fstatat(folder_->fd.get(), name.c_str(), &st, followLinks_ ? 0 : AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return factsOf(st);
}

void HostFolderWriter::remove(const std::string& name) {
  if (::unlinkat(folder_->fd.get(), name.c_str(), 0) != 0) throwHostError(errno, Access::write);
}

// A file without the owner's write bit is read-only, as the DOS attribute
// makes it, for every user, root too (whom the bits alone would not stop);
// one the user may not write in a folder they may is the same to them.
void HostFolderWriter::checkReplaceable(const std::string& name) const {
  int fd = folder_->fd.get();
  int noFollow = followLinks_ ? 0 : AT_SYMLINK_NOFOLLOW;
  struct stat st {};
  if (::fstatat(fd, name.c_str(), &st, noFollow) != 0) {
    if (errno == ENOENT) return;  // a new file
    throwHostError(errno, Access::write);
  }
  if (S_ISDIR(st.st_mode)) throwHostError(EISDIR, Access::write);
  if (!S_ISREG(st.st_mode)) return;
  // A folder that may not be written is a write-protected diskette first.
  if (::faccessat(fd, ".", W_OK, AT_EACCESS) != 0) throwHostError(errno, Access::write);
  if ((st.st_mode & S_IWUSR) == 0) throw DosError(dos_error::pathFileAccessError);
  if (::faccessat(fd, name.c_str(), W_OK, AT_EACCESS | noFollow) != 0) {
    if (errno == EACCES || errno == EPERM) throw DosError(dos_error::pathFileAccessError);
    throwHostError(errno, Access::write);
  }
}

std::uint64_t HostFolderWriter::freeBytes() const { return freeBytesOn(folder_->fd.get()); }

}  // namespace dos
