#pragma once
// DOS paths over the drive map: the drive letter, backslash-separated
// folders, "." and "..", each folder found by case-insensitive lookup among
// the host names that DOS can see.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos_drives.h"
#include "dos_names.h"

namespace dos {

struct DosPath {
  char drive = 0;  // upper case; 0 when the text names none
  bool absolute = false;
  std::vector<std::string> folders;
  std::string last;  // name or pattern; "" after a trailing backslash
};

// Blanks around the text and after "X:" are dropped: "A: test.txt" is
// test.txt on drive A.
DosPath parseDosPath(std::string_view text);

struct DosEntry {
  std::string hostName;
  DosName name;  // "." and ".." have base "." / ".." and no extension
  bool isFolder = false;
};

struct Located {
  char drive = 'C';
  std::filesystem::path root;    // host folder of the drive's root
  std::filesystem::path folder;  // host folder the last part is in
  std::string last;              // "" when the path ends in a folder
};

class DosPaths {
 public:
  explicit DosPaths(const DriveMap& drives, char defaultDrive = 'C')
      : drives_(drives), defaultDrive_(defaultDrive) {}

  // The host folder of a drive's root: 68 no such drive, 71 no folder set
  // or the folder missing, 57 not a folder. Throws DosError.
  std::filesystem::path driveRoot(char drive) const;
  char driveOf(const DosPath& path) const { return path.drive ? path.drive : defaultDrive_; }

  // Walks the folder parts; a missing one raises missingFolderError.
  // A last part of "." or ".." is walked too and leaves `last` empty.
  Located locate(std::string_view text, int missingFolderError) const;
  Located locate(const DosPath& path, int missingFolderError) const;

  // What DOS sees of a host folder, in name order; "." and ".." first when
  // withDots. When several host names have the same DOS name only the first
  // in byte order is seen. Throws a HostError when the folder cannot be read.
  static std::vector<DosEntry> entries(const std::filesystem::path& folder, bool withDots);
  // The host name of a DOS name in a folder, or "" when there is none.
  static std::string find(const std::filesystem::path& folder, const DosName& name);

  const DriveMap& drives() const { return drives_; }

 private:
  const DriveMap& drives_;
  char defaultDrive_;
};

}  // namespace dos
