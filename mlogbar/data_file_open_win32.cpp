// The data file opened on Windows: only a file on a disk, not a folder, a
// device (NUL, CON, COM1) or a pipe, which GetFileType tells apart, read
// through the C runtime's FILE over the handle.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "expense_file.h"
#include "wide_text.h"

namespace mlogbar {
namespace {

// The C runtime's words for the common failures, as strerror gives them
// on POSIX.
const char* reasonOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
      return std::strerror(EACCES);
    default:
      return "the file cannot be opened";
  }
}

const char* notOnDisk(DWORD type) {
  if (type == FILE_TYPE_CHAR) return "not a regular file but a character device";
  if (type == FILE_TYPE_PIPE) return "not a regular file but a pipe";
  return "not a regular file";
}

}  // namespace

std::FILE* openDataFile(const char* name, std::string& why) {
  std::wstring path = dos::wideFromUtf8(name);
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = std::strerror(EISDIR);
    return nullptr;
  }
  // FILE_FLAG_OVERLAPPED is not asked: a pipe's open does not wait for a
  // writer on Windows, and GetFileType turns it away before any read.
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = reasonOf(::GetLastError());
    return nullptr;
  }
  if (DWORD type = ::GetFileType(handle); type != FILE_TYPE_DISK) {
    why = notOnDisk(type);
    ::CloseHandle(handle);
    return nullptr;
  }
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    why = std::strerror(errno);
    ::CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(fd, "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    ::_close(fd);
  }
  return file;
}

}  // namespace mlogbar
