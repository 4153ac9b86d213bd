#pragma once
// What stands for a diskette drive, A: or B:, as the environment names it
// (MLOG_DRIVE_A, MLOG_DRIVE_B: a host folder, a disk image file or a
// device), in the host's own text for paths.
#include <filesystem>

namespace dos {

// The variable's path. Unset: nothing on POSIX (the drive is not ready),
// the machine's own drive of that letter on Windows (A:\, B:\).
std::filesystem::path diskettePathFromEnvironment(char letter);

}  // namespace dos
