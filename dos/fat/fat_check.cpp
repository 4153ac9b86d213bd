#include "fat_check.h"

#include <vector>

#include "fat_error.h"
#include "fat_folder.h"

namespace dos::fat {

namespace {

bool isDotEntry(const DirEntry& raw) {
  static constexpr std::string_view dot = ".          ", dotDot = "..         ";
  std::string_view name(reinterpret_cast<const char*>(raw.bytes.data()) + DIR_Name.offset, DIR_Name_Length);
  return name == dot || name == dotDot;
}

}  // namespace

void checkVolume(const Geometry& geometry, const FatTable& fat, SectorCache& sectors) {
  VisitedClusters used(geometry.lastCluster());
  // Folders still to walk, by first cluster (0 the root); no recursion, so
  // no depth of nesting can exhaust the stack.
  std::vector<std::uint32_t> folders = {0};
  while (!folders.empty()) {
    Folder folder(geometry, fat, sectors, folders.back());
    folders.pop_back();
    for (std::uint32_t c : folder.clusters()) used.visit(c);
    for (std::size_t i = 0, n = folder.slotCount(); i < n; ++i) {
      DirEntry raw = folder.slot(i);
      if (raw.isEnd()) break;
      if (raw.isDeleted() || raw.isLongName() || raw.isVolumeLabel()) continue;
      if (!folder.isRoot() && isDotEntry(raw)) continue;
      std::uint32_t first = raw.firstCluster(geometry.type);
      if (raw.attributes() & attribute::folder) {
        if (first == 0) throwCorrupt("folder without a cluster");
        folders.push_back(first);
        continue;
      }
      std::uint64_t needed = (std::uint64_t{raw.fileSize()} + geometry.clusterBytes() - 1) / geometry.clusterBytes();
      if (first != 0 && (first < 2 || first > geometry.lastCluster())) throwCorrupt("chain starts outside the FAT");
      // A cluster met twice is a loop or a second owner, a cross-link.
      std::uint64_t length = first == 0 ? 0 : fat.visitChain(first, used);
      if (length < needed) throwCorrupt("file is longer than its cluster chain");
    }
  }
}

}  // namespace dos::fat
