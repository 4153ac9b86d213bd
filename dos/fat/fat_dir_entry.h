#pragma once
// The 32 bytes of a FAT directory entry: the stored 8.3 name and the name
// DOS sees, attributes, first cluster, size and time stamps.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dos_names.h"
#include "fat_entry.h"
#include "fat_geometry.h"
#include "fat_layout.h"

namespace dos::fat {

class DirEntry {
 public:
  static constexpr std::size_t size = 32;
  std::array<std::uint8_t, size> bytes{};

  bool isEnd() const { return get(bytes.data(), DIR_Name) == 0x00; }  // this slot and all after it are free
  bool isDeleted() const { return get(bytes.data(), DIR_Name) == 0xE5; }
  bool isLongName() const { return (get(bytes.data(), LDIR_Attr) & 0x3F) == attribute::longName; }
  bool isVolumeLabel() const { return !isLongName() && (attributes() & attribute::volumeLabel); }
  std::uint8_t attributes() const { return static_cast<std::uint8_t>(get(bytes.data(), DIR_Attr)); }
  std::uint32_t firstCluster(FatType type) const;
  std::uint32_t fileSize() const;
  Timestamp modified() const;

  // The name DOS sees, as the host rules see host names: only 8.3 names of
  // the printable ASCII characters DOS allows (stored lower case shows as
  // upper case). Nothing for other names, which are kept but not seen, so
  // no name from the medium can carry a path separator, a control byte or
  // a blank to the host.
  std::optional<DosName> visibleName() const;
  std::optional<Entry> entry() const;  // live, visible short entries only

  void setName(const DosName& name);
  void setAttributes(std::uint8_t value) { put(bytes.data(), DIR_Attr, value); }
  void setFirstCluster(std::uint32_t cluster, FatType type);
  void setFileSize(std::uint32_t value);
  void setModified(Timestamp stamp);  // the write time, and the access date
  void setCreated(Timestamp stamp);
};

// A new entry with all three time stamps set.
DirEntry makeDirEntry(const DosName& name, std::uint8_t attributes, std::uint32_t cluster, std::uint32_t size,
                      Timestamp stamp, FatType type);
// The name as an entry stores it: upper case, 8.3. 64 (DosError) for a
// name with wildcards or one that is no DOS name.
DosName storedName(const DosName& name);
// "." or ".." of a new folder.
DirEntry makeDotEntry(std::string_view dots, std::uint32_t cluster, Timestamp stamp, FatType type);

}  // namespace dos::fat
