#pragma once
// Windows error codes (GetLastError, winerror.h) as the DOS error numbers a
// DOS program would have met, beside the errno table of dos_host_errors.h.
// Most Windows codes below 90 are DOS's own INT 21h error codes, so the
// situations are the very ones DOS named; the BASIC numbers they become are
// those of the errno table for the same situation.
#include <string>

#include "dos_host_errors.h"

namespace dos {

// The code of a failed Win32 call on a path. ERROR_FILE_NOT_FOUND is a
// missing folder on the path (76), as ENOENT is: callers that know the name
// itself was the file to read ask dosErrorOpeningFileWindows.
int dosErrorFromWindows(unsigned long code, Access access);
// Opening the named file itself: a file that is not there is 53 when reading.
int dosErrorOpeningFileWindows(unsigned long code, Access access);

// The system's own text of the code (FormatMessageW), in UTF-8, without
// the line break it ends with; "Windows error N" where it has none.
std::string windowsErrorText(unsigned long code);

// Throws the HostError of Windows error `code` from a Win32 call on a path.
[[noreturn]] void throwWindowsError(unsigned long code, Access access);

}  // namespace dos
