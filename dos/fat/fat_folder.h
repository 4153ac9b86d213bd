#pragma once
// A folder of a FAT volume as a row of 32-byte slots: the fixed root folder
// of FAT12 and FAT16, or a chain of clusters. Finds names as DOS does
// (case-insensitive, the first of equal names wins), lists what DOS sees,
// and finds the slot for a new entry.
#include <cstdint>
#include <optional>
#include <vector>

#include "fat_dir_entry.h"
#include "fat_entry.h"
#include "fat_geometry.h"
#include "fat_sectors.h"
#include "fat_table.h"

namespace dos::fat {

// A folder may hold at most this many slots.
inline constexpr std::size_t maxFolderSlots = 65536;

class Folder {
 public:
  // The root folder when firstCluster is 0. Throws DosError 57 when its
  // chain is broken or longer than a folder may be.
  Folder(const Geometry& geometry, const FatTable& fat, SectorCache& sectors, std::uint32_t firstCluster);

  struct Found {
    Entry entry;
    std::size_t slot = 0;
    DirEntry raw;
  };
  // The live entries DOS sees, up to the end mark, in slot order.
  std::vector<Found> entries() const;
  std::optional<Found> find(const DosName& name) const;
  // A free slot for one new entry, or nothing when every slot is taken. A
  // slot right after a long-name part stays free, so an orphaned long name
  // is not joined to a new short one.
  std::optional<std::size_t> freeSlot() const;

  std::size_t slotCount() const;
  DirEntry slot(std::size_t index) const;
  // Writes the entry; when the slot was the end mark, the slot after it
  // becomes the end mark.
  void place(std::size_t index, const DirEntry& entry);
  void update(std::size_t index, const DirEntry& entry);

  bool isRoot() const { return root_; }
  // What ".." of a subfolder holds for this folder: 0 for the root.
  std::uint32_t dotDotCluster() const { return root_ ? 0 : clusters_.front(); }
  bool canGrow() const;
  // A cluster the caller has just linked to the end of this folder's
  // chain: its sectors become zeros (end marks). Returns its first slot.
  std::size_t grow(std::uint32_t cluster);
  const std::vector<std::uint32_t>& clusters() const { return clusters_; }

 private:
  std::uint64_t slotOffset(std::size_t index) const;
  // Calls visit(index, entry) for each slot in order, a sector at a time,
  // until it returns false.
  template <class Visit>
  void scan(Visit&& visit) const;

  const Geometry* geometry_;
  SectorCache* sectors_;
  bool root_;
  bool fixed_;  // the FAT12/16 root, outside the clusters
  std::vector<std::uint32_t> clusters_;
};

// Zeros for every sector of a cluster just allocated to a folder.
void freshCluster(const Geometry& geometry, SectorCache& sectors, std::uint32_t cluster);

// Walks the path from the root: a name that is missing or not a folder is
// DosError 76 (path not found).
Folder openFolder(const Geometry& geometry, const FatTable& fat, SectorCache& sectors, const FolderPath& path);

}  // namespace dos::fat
