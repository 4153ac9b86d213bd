#include "dos_host_errors.h"

#include <array>
#include <cstring>

namespace dos {

namespace {

namespace e = dos_error;

struct HostToDos {
  int error;
  int reading;
  int writing;
};

// What a DOS program meets in the same situation. Nothing local is a
// diskette fault: 57 stays for a medium that cannot be read or written.
constexpr std::array hostToDos{
    // The path leads nowhere: a folder on it is missing, is a file, or
    // the links loop.
    HostToDos{ENOENT, e::pathNotFound, e::pathNotFound},
    HostToDos{ENOTDIR, e::pathNotFound, e::pathNotFound},
    HostToDos{ELOOP, e::pathNotFound, e::pathNotFound},
    HostToDos{ENAMETOOLONG, e::badFileName, e::badFileName},
    // No permission. DOS knows no unreadable file: its "access denied"
    // (DOS error 5) is 75. What cannot be written is a write-protected
    // diskette (critical error 00h), as on a read-only file system.
    HostToDos{EACCES, e::pathFileAccessError, e::permissionDenied},
    HostToDos{EPERM, e::pathFileAccessError, e::permissionDenied},
    HostToDos{EROFS, e::permissionDenied, e::permissionDenied},
    // Held by someone else: a sharing or lock violation.
    HostToDos{ETXTBSY, e::permissionDenied, e::permissionDenied},
    HostToDos{EBUSY, e::permissionDenied, e::permissionDenied},
    HostToDos{EAGAIN, e::permissionDenied, e::permissionDenied},
    // A folder where a file is wanted: DOS refuses to open it (error 5).
    HostToDos{EISDIR, e::pathFileAccessError, e::pathFileAccessError},
    HostToDos{ENOSPC, e::diskFull, e::diskFull},
#ifdef EDQUOT  // not in every C library (Windows' has none of these four)
    HostToDos{EDQUOT, e::diskFull, e::diskFull},
#endif
    HostToDos{EFBIG, e::diskFull, e::diskFull},
    HostToDos{ENOMEM, e::outOfMemory, e::outOfMemory},
    HostToDos{EMFILE, e::tooManyFiles, e::tooManyFiles},
    HostToDos{ENFILE, e::tooManyFiles, e::tooManyFiles},
    HostToDos{ENXIO, e::deviceUnavailable, e::deviceUnavailable},
    HostToDos{ENODEV, e::deviceUnavailable, e::deviceUnavailable},
    // No diskette in the drive, or the file system behind it has gone
    // away (a network or user-space one): not ready, worth a retry.
#ifdef ENOMEDIUM
    HostToDos{ENOMEDIUM, e::diskNotReady, e::diskNotReady},
#endif
#ifdef ESTALE
    HostToDos{ESTALE, e::diskNotReady, e::diskNotReady},
#endif
    HostToDos{ENOTCONN, e::diskNotReady, e::diskNotReady},
    // The medium itself fails.
    HostToDos{EIO, e::deviceIoError, e::deviceIoError},
#ifdef EUCLEAN
    HostToDos{EUCLEAN, e::deviceIoError, e::deviceIoError},
#endif
};

// Any other refusal of the host: an access fault, not a diskette fault.
constexpr int otherwise = e::pathFileAccessError;

struct DosText {
  int number;
  const char* text;
};

constexpr std::array dosTexts{
    DosText{e::illegalFunctionCall, "Illegal function call"},
    DosText{e::outOfMemory, "Out of memory"},
    DosText{e::deviceTimeout, "Device timeout"},
    DosText{e::deviceFault, "Device fault"},
    DosText{e::outOfPaper, "Out of paper"},
    DosText{e::badFileNumber, "Bad file name or number"},
    DosText{e::fileNotFound, "File not found"},
    DosText{e::badFileMode, "Bad file mode"},
    DosText{e::fileAlreadyOpen, "File already open"},
    DosText{e::deviceIoError, "Device I/O error"},
    DosText{e::diskFull, "Disk full"},
    DosText{e::badFileName, "Bad file name"},
    DosText{e::tooManyFiles, "Too many files"},
    DosText{e::deviceUnavailable, "Device unavailable"},
    DosText{e::permissionDenied, "Permission denied"},
    DosText{e::diskNotReady, "Disk not ready"},
    DosText{e::diskMediaError, "Disk-media error"},
    DosText{e::pathFileAccessError, "Path/File access error"},
    DosText{e::pathNotFound, "Path not found"},
};

}  // namespace

int dosErrorFromErrno(int error, Access access) {
  for (const HostToDos& row : hostToDos)
    if (row.error == error) return access == Access::read ? row.reading : row.writing;
  return otherwise;
}

int dosErrorOpeningFile(int error, Access access) {
  if (error == ENOENT && access == Access::read) return e::fileNotFound;
  return dosErrorFromErrno(error, access);
}

HostError::HostError(int number, int hostError)
    : DosError(number, std::strerror(hostError)), hostError_(hostError) {}

HostError::HostError(int number, int hostError, const std::string& text)
    : DosError(number, text), hostError_(hostError) {}

void throwHostError(int error, Access access) { throw HostError(dosErrorFromErrno(error, access), error); }

std::string explanation(const DosError& error) {
  if (dynamic_cast<const HostError*>(&error) != nullptr) return error.what();
  return dosErrorText(error.number());
}

std::string dosErrorText(int number) {
  for (const DosText& row : dosTexts)
    if (row.number == number) return row.text;
  return "DOS error " + std::to_string(number);
}

}  // namespace dos
