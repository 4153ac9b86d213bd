#pragma once
// What DOS sees of an entry that FindFirstFileExW found in a host folder:
// a long name that is no 8.3 name is seen by its 8.3 alias where the volume
// keeps one (cAlternateFileName), and not at all where it has none; hidden
// and system files are not seen, as DOS's DIR does not show them, nor are
// our own temporary files.
#include <windows.h>

#include <string>

namespace dos {

// The host name DOS knows the entry by; empty when DOS does not see it.
std::wstring dosVisibleName(const WIN32_FIND_DATAW& found);

}  // namespace dos
