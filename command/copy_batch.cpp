#include "copy_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace command {

namespace {

// The kernel's copy where it can (no trip through user space), then read
// and write for whatever is left: all of it where the kernel cannot copy,
// or what the source grew by meanwhile.
void copyContent(int from, console::ReplacementFile& to, off_t size) {
  for (off_t left = size; left > 0;) {
    ssize_t n = ::copy_file_range(from, nullptr, to.fd(), nullptr, static_cast<std::size_t>(left), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) break;
    if (n < 0) console::throwErrno("copy");
    if (n == 0) return;  // the source shrank meanwhile
    left -= n;
  }
  static char buffer[1 << 17];
  for (;;) {
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) console::throwErrno("read");
    if (n == 0) return;
    to.writeAll(buffer, static_cast<std::size_t>(n));
  }
}

struct Folder {
  int fd;
  explicit Folder(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd < 0) console::throwErrno("open folder");
  }
  ~Folder() { ::close(fd); }
};

}  // namespace

void CopyBatch::add(int sourceFd, const std::filesystem::path& target) {
  struct stat source {};
  if (::fstat(sourceFd, &source) != 0) console::throwErrno("stat");
  auto file = std::make_unique<console::ReplacementFile>(target);
  copyContent(sourceFd, *file, source.st_size);
  const timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(file->fd(), times) != 0) console::throwErrno("set time");
  // Start writing it out now, so that the one flush at the end finds little to do.
  ::sync_file_range(file->fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  file->closeData();
  files_.push_back(std::move(file));
}

std::size_t CopyBatch::commit(int& error) {
  error = 0;
  std::size_t done = 0;
  try {
    if (!files_.empty()) {
      Folder folder(folder_);
      // Reports the write-back errors of every file since they were opened.
      if (::syncfs(folder.fd) != 0) console::throwErrno("syncfs");
      for (auto& file : files_) {
        file->commit();
        ++done;
      }
      if (::fsync(folder.fd) != 0) console::throwErrno("fsync folder");
    }
  } catch (const std::system_error& failure) {
    error = failure.code().value();
  }
  files_.clear();  // removes the temporary files not renamed
  return done;
}

}  // namespace command
