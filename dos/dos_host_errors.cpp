#include "dos_host_errors.h"

#include "dos_error.h"

namespace dos {

int dosErrorFromErrno(int error, Access access) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return dos_error::diskFull;
    case ENOMEM: return dos_error::outOfMemory;
    case EROFS:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      // A read-only folder or file system is a write-protected diskette;
      // a folder that cannot be read is a diskette that cannot be read.
      return access == Access::write ? dos_error::permissionDenied : dos_error::deviceIoError;
    case ENOENT:
    case ENOTDIR: return dos_error::pathNotFound;
    case ENOMEDIUM: return dos_error::diskNotReady;  // a drive with no diskette in it
    case EEXIST: return dos_error::pathFileAccessError;  // the name is taken
    default: return dos_error::deviceIoError;
  }
}

}  // namespace dos
