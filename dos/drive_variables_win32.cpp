// The environment's wide text, so that a path in any script survives; an
// unset variable leaves the letter to the machine's own drive.
#include <cstdlib>
#include <string>

#include "drive_variables.h"

namespace dos {

std::filesystem::path diskettePathFromEnvironment(char letter) {
  const std::wstring name = std::wstring(L"MLOG_DRIVE_") + static_cast<wchar_t>(letter);
  if (const wchar_t* value = ::_wgetenv(name.c_str())) return std::filesystem::path(value);
  return std::filesystem::path(std::wstring{static_cast<wchar_t>(letter), L':', L'\\'});
}

}  // namespace dos
