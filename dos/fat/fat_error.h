#pragma once
// The DOS numbers the FAT engine raises beyond those every drive shares,
// and the one way it reports a medium whose structures cannot be right.
#include "dos_error.h"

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

}  // namespace dos::fat
