#pragma once
// Where a FAT volume keeps its parts, read from the BIOS parameter block of
// its boot sector and checked against itself and the size of the medium.
// Layout: Microsoft's "FAT: General Overview of On-Disk Format" (FAT12,
// FAT16 and FAT32 alike).
#include <cstdint>
#include <optional>
#include <span>

namespace dos::fat {

enum class FatType { fat12, fat16, fat32 };

struct Geometry {
  FatType type = FatType::fat12;
  std::uint32_t bytesPerSector = 512;
  std::uint32_t sectorsPerCluster = 1;
  std::uint32_t reservedSectors = 1;
  std::uint32_t fatCount = 2;
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t rootEntries = 0;  // the fixed root folder of FAT12 and FAT16
  std::uint32_t totalSectors = 0;
  std::uint32_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1
  std::uint32_t rootCluster = 0;   // FAT32: the first cluster of the root folder
  std::uint32_t fsInfoSector = 0;  // FAT32: the free-count sector, 0 when there is none
  std::uint64_t dataOffset = 0;    // byte offset of cluster 2

  std::uint32_t clusterBytes() const { return bytesPerSector * sectorsPerCluster; }
  std::uint32_t lastCluster() const { return clusterCount + 1; }
  std::uint64_t fatBytes() const { return std::uint64_t{sectorsPerFat} * bytesPerSector; }
  std::uint64_t fatOffset(std::uint32_t copy) const {
    return std::uint64_t{reservedSectors} * bytesPerSector + copy * fatBytes();
  }
  std::uint64_t rootOffset() const { return fatOffset(fatCount); }
  std::uint64_t clusterOffset(std::uint32_t cluster) const {
    return dataOffset + std::uint64_t{cluster - 2} * clusterBytes();
  }
  std::uint64_t volumeBytes() const { return std::uint64_t{totalSectors} * bytesPerSector; }
};

// The largest FAT held in memory (a FAT32 volume of some 16 million
// clusters); larger volumes are refused as unreadable.
inline constexpr std::uint64_t maxFatBytes = 64u << 20;

// The geometry of the boot sector (its first 512 bytes at least), or
// nothing when it describes no FAT volume that fits in mediumBytes: a
// blank or zeroed sector, another file system, impossible values.
std::optional<Geometry> readGeometry(std::span<const std::uint8_t> bootSector, std::uint64_t mediumBytes);

}  // namespace dos::fat
