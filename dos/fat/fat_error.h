#pragma once
// The DOS numbers the FAT engine raises beyond those every drive shares,
// the one way it reports a medium whose structures cannot be right, and
// the one way it refuses a file larger than FAT takes.
#include <cerrno>

#include "dos_error.h"
#include "dos_host_errors.h"

namespace dos::fat {

// DOS's "access denied" (BASIC's "Path/File access error"): a read-only,
// hidden or system file to be replaced, a name taken by a folder, a folder
// that is full. Not a critical error: the medium is fine, the request is not.
inline constexpr int accessDenied = 75;

// An impossible boot sector, a FAT chain that loops, ends early or leaves
// the FAT, a directory that lies: an unreadable diskette to DOS.
[[noreturn]] inline void throwCorrupt(const char* what) {
  throw DosError(dos_error::deviceIoError, std::string("FAT medium: ") + what);
}

// Larger than a FAT file may be (4 GiB less a byte): disk full with the
// host's EFBIG, as a host file system too small for a file fails it, so
// that COPY knows no room it makes would help and keeps the old copy.
[[noreturn]] inline void throwTooLargeForFat() { throw HostError(dos_error::diskFull, EFBIG); }

}  // namespace dos::fat
