/*
 * Decodes the first 512 bytes of a volume into a Geometry, or into nothing as soon as one check
 * fails. Raw fields come first and are range-checked, because the later arithmetic divides by
 * sector and cluster size. From them follow the metadata size, the cluster count and then the FAT
 * type, which in turn sets the entry width used to test that the FAT is long enough.
 */
#include "fat_geometry.h"

#include <bit>

#include "fat_layout.h"

namespace dos::fat {

namespace {

// The cluster counts at which the FAT widths change, as dosfstools and the
// Linux driver decide them.
constexpr std::uint32_t maxFat12Clusters = 4084;
constexpr std::uint32_t maxFat16Clusters = 65524;
// With this many clusters the last one is numbered 0x0FFFFFF6, just below FAT32's bad-cluster mark
// 0x0FFFFFF7.
constexpr std::uint32_t maxFat32Clusters = 0x0FFFFFF5;

}  // namespace

std::optional<Geometry> readGeometry(std::span<const std::uint8_t> b, std::uint64_t mediumBytes) {
  if (b.size() < 512) return std::nullopt;
  const std::uint8_t* boot = b.data();
  if (get(boot, BS_jmpBoot) != 0xEB && get(boot, BS_jmpBoot) != 0xE9) return std::nullopt;  // every FAT boot sector starts with a jump
  Geometry g;
  g.bytesPerSector = get(boot, BPB_BytsPerSec);
  g.sectorsPerCluster = get(boot, BPB_SecPerClus);
  g.reservedSectors = get(boot, BPB_RsvdSecCnt);
  g.fatCount = get(boot, BPB_NumFATs);
  g.rootEntries = get(boot, BPB_RootEntCnt);
  g.totalSectors = get(boot, BPB_TotSec16) ? get(boot, BPB_TotSec16) : get(boot, BPB_TotSec32);
  std::uint32_t media = get(boot, BPB_Media);
  std::uint32_t fat16Sectors = get(boot, BPB_FATSz16);
  if (g.bytesPerSector < 512 || g.bytesPerSector > 4096 || !std::has_single_bit(g.bytesPerSector)) return std::nullopt;
  if (g.sectorsPerCluster == 0 || !std::has_single_bit(g.sectorsPerCluster)) return std::nullopt;
  if (g.clusterBytes() > 65536 || g.reservedSectors == 0 || g.fatCount == 0 || g.fatCount > 4) return std::nullopt;
  if (media != 0xF0 && media < 0xF8) return std::nullopt;
  if (g.totalSectors == 0) return std::nullopt;

  if (fat16Sectors != 0) {
    g.sectorsPerFat = fat16Sectors;
    if (g.rootEntries == 0) return std::nullopt;
  } else {
    // The FAT32 extension of the parameter block.
    g.sectorsPerFat = get(boot, BPB_FATSz32);
    g.rootCluster = get(boot, BPB_RootClus);
    g.fsInfoSector = get(boot, BPB_FSInfo);
    if (g.sectorsPerFat == 0 || g.rootEntries != 0 || get(boot, BPB_FSVer) != 0) return std::nullopt;
    // An FSInfo sector outside the reserved area counts as absent; the volume is still accepted.
    if (g.fsInfoSector == 0xFFFF || g.fsInfoSector >= g.reservedSectors) g.fsInfoSector = 0;
  }
  if (g.fatBytes() > maxFatBytes) return std::nullopt;

  // Rounded up to whole sectors: 20 entries take 640 bytes, so two 512-byte sectors. FAT32 has no
  // root entries here and gets 0.
  std::uint64_t rootSectors = (std::uint64_t{g.rootEntries} * 32 + g.bytesPerSector - 1) / g.bytesPerSector;
  std::uint64_t metaSectors = g.reservedSectors + std::uint64_t{g.fatCount} * g.sectorsPerFat + rootSectors;
  // Must precede the subtraction below, which is unsigned and would wrap.
  if (metaSectors >= g.totalSectors) return std::nullopt;
  // A 1.44 MB floppy has 2880 sectors: 1 reserved, 2 FATs of 9 and 14 of root make 33, leaving
  // 2847 one-sector clusters, hence FAT12. Sectors too few for a whole cluster at the end are left
  // out.
  std::uint64_t clusters = (g.totalSectors - metaSectors) / g.sectorsPerCluster;
  if (clusters == 0 || clusters > maxFat32Clusters) return std::nullopt;
  g.clusterCount = static_cast<std::uint32_t>(clusters);
  g.dataOffset = metaSectors * g.bytesPerSector;

  unsigned entryBits;
  // A zero 16-bit FAT size alone decides FAT32, whatever the cluster count; the count only
  // separates FAT12 from FAT16.
  if (fat16Sectors == 0) {
    g.type = FatType::fat32;
    entryBits = 32;
    if (g.rootCluster < 2 || g.rootCluster > g.lastCluster()) return std::nullopt;
  } else if (g.clusterCount <= maxFat12Clusters) {
    g.type = FatType::fat12;
    entryBits = 12;
  } else if (g.clusterCount <= maxFat16Clusters) {
    g.type = FatType::fat16;
    entryBits = 16;
  } else {
    return std::nullopt;
  }
  // Every cluster needs its entry, and the whole volume must be on the medium.
  if (g.fatBytes() * 8 / entryBits < std::uint64_t{g.clusterCount} + 2) return std::nullopt;
  if (g.volumeBytes() > mediumBytes) return std::nullopt;
  return g;
}

}  // namespace dos::fat
