// The program's name for its messages ("mlogbar"), as glibc gives it in
// program_invocation_short_name: the Windows build includes this header
// first in every file of the graphics library (CMake, -include), so the
// messages read the same on both systems.
#pragma once

#include <windows.h>

#include <string>

namespace graphics {

// The file name of the running .exe without its folder and extension.
inline const char* programShortName() {
  static const std::string name = [] {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string full(path, length);
    const std::size_t slash = full.find_last_of("\\/");
    if (slash != std::string::npos) full.erase(0, slash + 1);
    const std::size_t dot = full.rfind('.');
    if (dot != std::string::npos && dot > 0) full.erase(dot);
    return full;
  }();
  return name.c_str();
}

}  // namespace graphics

#define program_invocation_short_name (::graphics::programShortName())
