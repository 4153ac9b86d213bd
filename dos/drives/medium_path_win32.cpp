#include <windows.h>

#include "medium_path.h"

namespace dos {

namespace {

// \\.\A: and the like: a device by its name in the Win32 device namespace.
bool namesDevice(const std::wstring& path) { return path.size() > 4 && path.compare(0, 4, L"\\\\.\\") == 0; }

}  // namespace

bool holdsMedium(const std::filesystem::path& path) {
  if (path.empty()) return false;
  if (namesDevice(path.native())) return true;
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace dos
