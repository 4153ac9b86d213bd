/*
 * Fixes the host paths of the drive letters once, at construction, and answers lookups from them
 * without touching the disk again.
 */
#include "dos_drives.h"

#include "dos_names.h"
#include "drive_variables.h"

namespace dos {

DriveMap DriveMap::fromEnvironment() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) current = "/";
  // C: is the host file system the current folder is on: "/" on POSIX, the
  // current folder's own drive (C:\, Z:\) on Windows.
  return DriveMap(diskettePathFromEnvironment('A'), diskettePathFromEnvironment('B'), current);
}

namespace {
std::filesystem::path rootOf(const std::filesystem::path& folder) {
  return folder.has_root_path() ? folder.root_path() : std::filesystem::path("/");
}
}  // namespace

// cRoot_ is declared before cCurrent_, so rootOf() reads cCurrent before it is moved from;
// swapping the members would break this.
DriveMap::DriveMap(std::filesystem::path driveA, std::filesystem::path driveB,
                   std::filesystem::path cCurrent, std::filesystem::path cRoot)
    : a_(std::move(driveA)), b_(std::move(driveB)), cRoot_(cRoot.empty() ? rootOf(cCurrent) : std::move(cRoot)),
      cCurrent_(std::move(cCurrent)) {}

bool DriveMap::isDrive(char letter) {
  char u = upperAscii(letter);
  return u == 'A' || u == 'B' || u == 'C';
}

// Letters other than A and B fall through to C:, so callers check isDrive() first.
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
