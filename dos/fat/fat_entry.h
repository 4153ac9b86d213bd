#pragma once
// A file or folder as a FAT folder lists it: its 8.3 name, attributes,
// size and DOS time stamp.
#include <cstdint>
#include <vector>

#include "dos_names.h"
#include "fat_time.h"

namespace dos::fat {

namespace attribute {
inline constexpr std::uint8_t readOnly = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volumeLabel = 0x08;
inline constexpr std::uint8_t folder = 0x10;
inline constexpr std::uint8_t archive = 0x20;
inline constexpr std::uint8_t longName = 0x0F;  // all four low bits: a long-name part
}  // namespace attribute

// The largest file an entry's 32-bit size can hold.
inline constexpr std::uint64_t maxFileSize = 0xFFFFFFFF;

struct Entry {
  DosName name;  // "." and ".." have base "." / ".." and no extension
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;  // 0 for folders
  Timestamp modified;
  std::uint64_t place = 0;  // where on the medium its directory entry lies: which file it is

  bool isFolder() const { return attributes & attribute::folder; }
  bool isReadOnly() const { return attributes & attribute::readOnly; }
  bool isDotEntry() const { return name.base == "." || name.base == ".."; }
  // Hidden and system entries are not listed, though they are there.
  bool isListed() const { return !(attributes & (attribute::hidden | attribute::system)); }
};

// A folder of the volume, from the root: its names in order. "." and ".."
// are resolved by the caller, not here.
using FolderPath = std::vector<DosName>;

}  // namespace dos::fat
