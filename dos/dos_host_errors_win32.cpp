#include "windows_host_errors.h"

#include <windows.h>

#include <array>
#include <string>

#include "wide_text.h"

namespace dos {

namespace {

namespace e = dos_error;

struct WindowsToDos {
  unsigned long code;
  int reading;
  int writing;
};

// Each row is the situation of a row of the errno table (the errno named
// beside it), so a drive behaves alike on both hosts.
constexpr std::array windowsToDos{
    // The path leads nowhere.
    WindowsToDos{ERROR_FILE_NOT_FOUND, e::pathNotFound, e::pathNotFound},           // ENOENT
    WindowsToDos{ERROR_PATH_NOT_FOUND, e::pathNotFound, e::pathNotFound},           // ENOENT, ENOTDIR
    WindowsToDos{ERROR_DIRECTORY, e::pathNotFound, e::pathNotFound},                // ENOTDIR
    WindowsToDos{ERROR_CANT_RESOLVE_FILENAME, e::pathNotFound, e::pathNotFound},    // ELOOP
    WindowsToDos{ERROR_INVALID_NAME, e::badFileName, e::badFileName},
    WindowsToDos{ERROR_FILENAME_EXCED_RANGE, e::badFileName, e::badFileName},       // ENAMETOOLONG
    // No permission: what cannot be written is a write-protected diskette.
    WindowsToDos{ERROR_ACCESS_DENIED, e::pathFileAccessError, e::permissionDenied},  // EACCES
    WindowsToDos{ERROR_WRITE_PROTECT, e::permissionDenied, e::permissionDenied},     // EROFS
    // Held by someone else.
    WindowsToDos{ERROR_SHARING_VIOLATION, e::permissionDenied, e::permissionDenied},  // ETXTBSY
    WindowsToDos{ERROR_LOCK_VIOLATION, e::permissionDenied, e::permissionDenied},     // EAGAIN
    WindowsToDos{ERROR_BUSY, e::permissionDenied, e::permissionDenied},               // EBUSY
    WindowsToDos{ERROR_PATH_BUSY, e::permissionDenied, e::permissionDenied},
    WindowsToDos{ERROR_USER_MAPPED_FILE, e::permissionDenied, e::permissionDenied},
    WindowsToDos{ERROR_DELETE_PENDING, e::permissionDenied, e::permissionDenied},
    WindowsToDos{ERROR_DISK_FULL, e::diskFull, e::diskFull},                   // ENOSPC
    WindowsToDos{ERROR_HANDLE_DISK_FULL, e::diskFull, e::diskFull},
    WindowsToDos{ERROR_FILE_TOO_LARGE, e::diskFull, e::diskFull},              // EFBIG, EDQUOT
    WindowsToDos{ERROR_NOT_ENOUGH_MEMORY, e::outOfMemory, e::outOfMemory},     // ENOMEM
    WindowsToDos{ERROR_OUTOFMEMORY, e::outOfMemory, e::outOfMemory},
    WindowsToDos{ERROR_TOO_MANY_OPEN_FILES, e::tooManyFiles, e::tooManyFiles},  // EMFILE
    WindowsToDos{ERROR_INVALID_HANDLE, e::badFileNumber, e::badFileNumber},
    WindowsToDos{ERROR_INVALID_DRIVE, e::deviceUnavailable, e::deviceUnavailable},  // ENODEV
    WindowsToDos{ERROR_BAD_UNIT, e::deviceUnavailable, e::deviceUnavailable},       // ENXIO
    // No diskette in the drive, the wrong one, or a network drive gone away:
    // not ready, worth a retry.
    WindowsToDos{ERROR_NOT_READY, e::diskNotReady, e::diskNotReady},             // ENOMEDIUM
    WindowsToDos{ERROR_NO_MEDIA_IN_DRIVE, e::diskNotReady, e::diskNotReady},
    WindowsToDos{ERROR_WRONG_DISK, e::diskNotReady, e::diskNotReady},
    WindowsToDos{ERROR_DEV_NOT_EXIST, e::diskNotReady, e::diskNotReady},         // ENOTCONN
    WindowsToDos{ERROR_DEVICE_NOT_CONNECTED, e::diskNotReady, e::diskNotReady},
    WindowsToDos{ERROR_NETNAME_DELETED, e::diskNotReady, e::diskNotReady},       // ESTALE
    WindowsToDos{ERROR_BAD_NETPATH, e::diskNotReady, e::diskNotReady},
    // The medium itself fails.
    WindowsToDos{ERROR_CRC, e::deviceIoError, e::deviceIoError},                 // EIO
    WindowsToDos{ERROR_SEEK, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_SECTOR_NOT_FOUND, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_WRITE_FAULT, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_READ_FAULT, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_GEN_FAILURE, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_IO_DEVICE, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_NOT_DOS_DISK, e::deviceIoError, e::deviceIoError},
    WindowsToDos{ERROR_FILE_CORRUPT, e::deviceIoError, e::deviceIoError},        // EUCLEAN
    WindowsToDos{ERROR_DISK_CORRUPT, e::deviceIoError, e::deviceIoError},
};

// Any other refusal of the host: an access fault, as in the errno table.
constexpr int otherwise = e::pathFileAccessError;

}  // namespace

int dosErrorFromWindows(unsigned long code, Access access) {
  for (const WindowsToDos& row : windowsToDos)
    if (row.code == code) return access == Access::read ? row.reading : row.writing;
  return otherwise;
}

int dosErrorOpeningFileWindows(unsigned long code, Access access) {
  if (code == ERROR_FILE_NOT_FOUND && access == Access::read) return e::fileNotFound;
  return dosErrorFromWindows(code, access);
}

std::string windowsErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (length > 0 && text != nullptr) {
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' ')) --length;
    out = utf8FromWide(std::wstring_view(text, length));
  }
  if (text != nullptr) ::LocalFree(text);
  return out.empty() ? "Windows error " + std::to_string(code) : out;
}

void throwWindowsError(unsigned long code, Access access) {
  throw HostError(dosErrorFromWindows(code, access), static_cast<int>(code), windowsErrorText(code));
}

}  // namespace dos
