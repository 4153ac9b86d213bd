#pragma once
// DOS paths over the drives: the drive letter, backslash-separated
// folders, "." and "..", each folder found by case-insensitive lookup among
// the names that DOS can see on the drive's volume.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos_drives.h"
#include "dos_names.h"
#include "volume.h"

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

struct Located {
  char drive = 'C';
  Volume* volume = nullptr;
  FolderPath folder;  // the folder the last part is in
  std::string last;   // "" when the path ends in a folder
};

class DosPaths {
 public:
  explicit DosPaths(const DriveMap& drives, char defaultDrive = 'C');

  // The drive's volume, ready: 68 no such drive, 71 no diskette, 57 one
  // that cannot be read. Throws DosError.
  Volume& readyVolume(char drive) const;
  char driveOf(const DosPath& path) const { return path.drive ? path.drive : defaultDrive_; }

  // Walks the folder parts; a missing one raises missingFolderError.
  // A last part of "." or ".." is walked too and leaves `last` empty.
  Located locate(std::string_view text, int missingFolderError) const;
  Located locate(const DosPath& path, int missingFolderError) const;

  // What DOS sees of a folder, with "." and ".." first when withDots.
  static std::vector<DosEntry> entries(const Located& at, bool withDots);
  // The entry of a DOS name in the folder, if there is one.
  static std::optional<DosEntry> find(const Located& at, const DosName& name);

  const DriveMap& drives() const { return drives_; }

  // The drive's current folder: where CD left it, else the folder the
  // program started in (C:) or the root (A:, B:). As DOS shows it after
  // "X:\": the folder names in upper case, backslashes between.
  FolderPath currentFolder(char drive) const;
  std::string currentDirectory(char drive) const;
  // CD: relative paths on the drive start from `folder` from now on.
  void changeFolder(char drive, FolderPath folder);

 private:
  const DriveMap& drives_;
  char defaultDrive_;
  mutable std::array<std::unique_ptr<Volume>, 3> volumes_;  // A:, B:, C:
  mutable std::array<bool, 3> media_{};                      // which are FAT media
  mutable std::vector<std::unique_ptr<Volume>> retired_;
  std::array<std::optional<FolderPath>, 3> changedFolders_;  // by CD
};

}  // namespace dos
