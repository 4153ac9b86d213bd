#pragma once
// Whether a drive's host path holds a FAT medium: a disk image file, or a
// block device (on Windows a raw device such as \\.\A:). medium_path.cpp
// looks on POSIX, medium_path_win32.cpp on Windows.
#include <filesystem>

namespace dos {

// False for an empty path, one that leads nowhere, and anything else.
bool holdsMedium(const std::filesystem::path& path);

}  // namespace dos
