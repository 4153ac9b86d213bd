#pragma once
// The sectors of a volume's folders (and the FAT32 free-count sector) as a
// transaction sees them: read from the medium once, changed in memory, and
// handed out as the changed set for the commit.
#include <cstdint>
#include <map>
#include <vector>

#include "fat_medium.h"

namespace dos::fat {

class SectorCache {
 public:
  SectorCache(const Medium& medium, std::uint32_t sectorBytes) : medium_(&medium), sectorBytes_(sectorBytes) {}

  // The sector that starts at byte `offset` (a multiple of the sector size).
  const std::uint8_t* read(std::uint64_t offset);
  std::uint8_t* change(std::uint64_t offset);
  // A sector of a cluster just allocated: zeros, not read from the medium.
  std::uint8_t* fresh(std::uint64_t offset);

  struct Sector {
    std::vector<std::uint8_t> bytes;
    bool changed = false;
  };
  const std::map<std::uint64_t, Sector>& sectors() const { return sectors_; }
  // After a commit: what is in memory is what is on the medium.
  void settle() {
    for (auto& [offset, sector] : sectors_) sector.changed = false;
  }
  std::uint32_t sectorBytes() const { return sectorBytes_; }

 private:
  Sector& load(std::uint64_t offset);

  const Medium* medium_;
  std::uint32_t sectorBytes_;
  std::map<std::uint64_t, Sector> sectors_;
};

}  // namespace dos::fat
