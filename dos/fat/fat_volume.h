#pragma once
// A FAT12, FAT16 or FAT32 volume on a disk image file or a block device,
// read and written without mounting it: the file system of a diskette
// drive. Open one for each command and let it go after: it reads the
// medium as it was when opened.
//
// Reads list folders, find names and stream files; writes go through a
// Transaction (fat_transaction.h). Every failure is a DosError:
//   71  no image file, no medium in the device
//   57  not a FAT volume (blank, zeroed, another file system, impossible
//       values) or broken structures (chains that loop or leave the FAT,
//       sizes that lie): the diskette cannot be read; to write, also FAT
//       copies that differ without one that is sound

//   70  write protected (no write permission or write bit, a read-only or
//       mounted device, locked by another program)
//   61  disk full (the diskette's)
//   25  a write fault: the host's disk under an image file is full
//   53  no such file, 76 no such folder, 64 an invalid name
//   75  access denied (fat_error.h): a read-only file, a folder in the way
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "dos_error.h"
#include "fat_entry.h"
#include "fat_geometry.h"
#include "fat_medium.h"
#include "fat_sectors.h"
#include "fat_table.h"

namespace dos::fat {

class FileReader;
class Transaction;

// How a transaction reaches the medium (see fat_transaction.h).
enum class WriteMode {
  journaled,     // an image file changed in place behind a journal beside it
  inPlace,       // ordered writes into the medium itself
  replaceImage,  // a changed copy of the image replaces it whole
};

struct OpenOptions {
  bool writable = false;
  // Unset: an image file is journaled, a block device (and an image with
  // hard links, or in a folder we may not write) written in place.
  std::optional<WriteMode> writeMode;
  // Runs before every write and flush to the medium or its replacement:
  // tests stop the process there.
  std::function<void()> beforeWrite;
};

class Volume {
 public:
  explicit Volume(const std::filesystem::path& medium, OpenOptions options = {});
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  // What DIR lists of a folder, in the folder's order: files and folders,
  // "." and ".." of a subfolder included; no hidden, system or volume-label
  // entries, no long-name parts, no names DOS cannot see, and of equal
  // names (a broken folder) only the first.
  std::vector<Entry> list(const FolderPath& folder) const;
  // The entry of that name (hidden and system ones too), found as DOS finds
  // names: case-insensitively, the first of equal names.
  std::optional<Entry> find(const FolderPath& folder, const DosName& name) const;
  std::uint64_t freeBytes() const;
  // A file to read: 53 when there is none, 75 when the name is a folder.
  FileReader openFile(const FolderPath& folder, const DosName& name) const;

  FatType type() const { return geometry_.type; }
  const Geometry& geometry() const { return geometry_; }
  const Medium& medium() const { return medium_; }
  WriteMode writeMode() const;

 private:
  friend class FileReader;
  friend class Transaction;
  void load();
  void chooseSoundCopy();
  std::vector<std::vector<std::uint8_t>> readCopies() const;
  // Copies found to differ where a commit is to write: each copy as the
  // medium has it, for the commit to make them all the first one.
  void keepDifferingCopies();
  void reopen(bool replaced);  // after a commit: the medium as it now is

  OpenOptions options_;
  Medium medium_;
  Geometry geometry_;
  std::optional<FatTable> fat_;
  // Opened for writing on a medium whose FAT copies differ: each copy as
  // the medium has it (fat_ is the first sound one), so that the next
  // commit makes them all that one.
  std::vector<std::vector<std::uint8_t>> differingCopies_;
  // Whether a page of the FAT read to write differed from another copy.
  bool copiesDiffer_ = false;
  std::vector<std::uint8_t> compared_;  // that page of another copy
  mutable SectorCache sectors_;
};

}  // namespace dos::fat
