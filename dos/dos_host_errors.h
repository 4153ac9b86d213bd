#pragma once
// Host failures as the DOS error numbers a DOS program would have met.
#include <cerrno>

namespace dos {

enum class Access { read, write };

// errno of a failed host call. Missing files and folders are not decided
// here: only the caller knows whether the file (53) or a folder on the
// path (76) was missing.
int dosErrorFromErrno(int error, Access access);

}  // namespace dos
