#include "dos_drives.h"

#include <cstdlib>

#include "dos_names.h"

namespace dos {

namespace {
#ifdef _WIN32
// The variable as Windows keeps it, in UTF-16; unset, the machine's own
// diskette drive of that letter (MLOG_DRIVE_A: A:\).
std::filesystem::path fromVariable(const char* name) {
  std::wstring wide(name, name + std::char_traits<char>::length(name));
  if (const wchar_t* value = ::_wgetenv(wide.c_str())) return std::filesystem::path(value);
  return std::filesystem::path(std::wstring{wide.back(), L':', L'\\'});
}
#else
std::filesystem::path fromVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::filesystem::path(value) : std::filesystem::path();
}
#endif
}  // namespace

DriveMap DriveMap::fromEnvironment() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return DriveMap(fromVariable("MLOG_DRIVE_A"), fromVariable("MLOG_DRIVE_B"),
                  error ? std::filesystem::path("/") : current);
}

DriveMap::DriveMap(std::filesystem::path driveA, std::filesystem::path driveB,
                   std::filesystem::path cCurrent, std::filesystem::path cRoot)
    : a_(std::move(driveA)), b_(std::move(driveB)), cRoot_(std::move(cRoot)),
      cCurrent_(std::move(cCurrent)) {}

bool DriveMap::isDrive(char letter) {
  char u = upperAscii(letter);
  return u == 'A' || u == 'B' || u == 'C';
}

const std::filesystem::path& DriveMap::root(char letter) const {
  switch (upperAscii(letter)) {
    case 'A': return a_;
    case 'B': return b_;
    default: return cRoot_;
  }
}

std::filesystem::path DriveMap::currentFolder(char letter) const {
  return upperAscii(letter) == 'C' ? cCurrent_ : root(letter);
}

}  // namespace dos
