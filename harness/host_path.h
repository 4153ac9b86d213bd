#pragma once
// The name by which the host's file calls reach exactly the given file: on
// Windows the absolute path in the Win32 file namespace (\\?\), where a
// name such as NUL or CON.TXT is a file's, not a device's; elsewhere the
// path itself.
#include <filesystem>

namespace mlogtest {

inline std::filesystem::path hostPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return L"\\\\?\\" + std::filesystem::absolute(path).make_preferred().wstring();
#else
  return path;
#endif
}

}  // namespace mlogtest
