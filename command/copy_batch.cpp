#include "copy_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace command {

namespace {

// The kernel's copy where it can (no trip through user space), else read
// and write.
void copyContent(int from, dos::ReplacementFile& to, off_t size) {
  for (off_t left = size; left > 0;) {
    ssize_t n = ::copy_file_range(from, nullptr, to.fd(), nullptr, static_cast<std::size_t>(left), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) break;
    if (n < 0) dos::throwErrno("copy");
    if (n == 0) return;  // the source shrank meanwhile
    left -= n;
    if (left == 0) return;
  }
  std::vector<char> buffer(1 << 17);
  for (;;) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) dos::throwErrno("read");
    if (n == 0) return;
    to.writeAll(buffer.data(), static_cast<std::size_t>(n));
  }
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

CopyBatch::CopyBatch(const std::filesystem::path& folder)
    : folderFd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (folderFd_ < 0) dos::throwErrno("open folder");
}

CopyBatch::~CopyBatch() {
  files_.clear();
  ::close(folderFd_);
}

CopyResult CopyBatch::copy(const CopyJob& job) const {
  CopyResult result;
  Descriptor source{::open(job.from.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat from {};
  if (source.fd < 0 || ::fstat(source.fd, &from) != 0) {
    result.error = errno;
    result.reading = true;
    return result;
  }
  struct stat to {};
  if (job.targetExists && ::fstatat(folderFd_, job.name.c_str(), &to, 0) == 0 && to.st_dev == from.st_dev &&
      to.st_ino == from.st_ino) {
    result.ontoItself = true;
    return result;
  }
  try {
    auto file = std::make_unique<dos::ReplacementFile>(folderFd_, job.name, job.targetExists);
    copyContent(source.fd, *file, from.st_size);
    const timespec times[2] = {from.st_atim, from.st_mtim};
    if (::futimens(file->fd(), times) != 0) dos::throwErrno("set time");
    // Start writing it out now, so that the one flush at the end finds little left.
    ::sync_file_range(file->fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    file->closeData();
    result.file = std::move(file);
  } catch (const std::system_error& failure) {
    result.error = failure.code().value();
  }
  return result;
}

std::size_t CopyBatch::commit(int& error) {
  error = 0;
  std::size_t done = 0;
  try {
    if (!files_.empty()) {
      // Reports the write-back errors of every file since they were opened.
      if (::syncfs(folderFd_) != 0) dos::throwErrno("syncfs");
      for (auto& file : files_) {
        file->commit();
        ++done;
      }
      if (::fsync(folderFd_) != 0) dos::throwErrno("fsync folder");
    }
  } catch (const std::system_error& failure) {
    error = failure.code().value();
  }
  files_.clear();  // removes the temporary files not renamed
  return done;
}

}  // namespace command
