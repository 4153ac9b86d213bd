#pragma once
// Which host path each DOS drive letter stands for. C: is the host file
// system, its current directory the one the program started in; A: and B:
// are the diskette drives, each the path named by MLOG_DRIVE_A or
// MLOG_DRIVE_B: a folder, a FAT disk image or a block device (dos/drives/
// decides which volume serves it); no path set: no diskette in the drive,
// except on Windows, where an unset variable leaves the machine's own
// drive of that letter (A:\); there a path that is not there is none.
#include <filesystem>
#include <optional>
#include <string>

namespace dos {

class DriveMap {
 public:
  // From MLOG_DRIVE_A, MLOG_DRIVE_B and the current directory.
  static DriveMap fromEnvironment();
  // Empty paths for a diskette drive mean no path set. C: is rooted at
  // cRoot with its current directory cCurrent below it; no cRoot: the root
  // of cCurrent's file system ("/" on POSIX, its drive's root on Windows).
  DriveMap(std::filesystem::path driveA, std::filesystem::path driveB,
           std::filesystem::path cCurrent, std::filesystem::path cRoot = {});

  // A, B or C (either case); anything else is no drive.
  static bool isDrive(char letter);
  // The host path of the drive: the folder that is its root, or its
  // image or device; empty when none is set.
  // Precondition: isDrive(letter).
  const std::filesystem::path& root(char letter) const;
  // The drive's current directory as a host path: on C: the folder the
  // program started in, on a diskette drive the drive's own path.
  std::filesystem::path currentFolder(char letter) const;

 private:
  std::filesystem::path a_, b_, cRoot_, cCurrent_;
};

}  // namespace dos
