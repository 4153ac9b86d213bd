// The data file opened on POSIX: only a regular file, never waiting on a
// FIFO (data_file_open_win32.cpp is the Windows twin).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "expense_file.h"

namespace mlogbar {
namespace {

// What a file that is not a regular one is, as the reason it is not read;
// nullptr for a regular file.
const char* notRegular(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISCHR(mode)) return "not a regular file but a character device";
  if (S_ISBLK(mode)) return "not a regular file but a block device";
  if (S_ISFIFO(mode)) return "not a regular file but a FIFO";
  if (S_ISSOCK(mode)) return "not a regular file but a socket";
  return "not a regular file";
}

}  // namespace

std::FILE* openDataFile(const char* name, std::string& why) {
  struct stat info{};
  if (::stat(name, &info) != 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  if (const char* kind = notRegular(info.st_mode)) {
    why = kind;
    return nullptr;
  }
  // O_NONBLOCK: should a FIFO take the name's place after the look above,
  // its open does not wait for a writer either.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  const char* kind = ::fstat(fd, &info) == 0 ? notRegular(info.st_mode) : std::strerror(errno);
  std::FILE* file = kind == nullptr ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    why = kind != nullptr ? kind : std::strerror(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace mlogbar
