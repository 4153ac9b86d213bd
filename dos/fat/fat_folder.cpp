/*
 * Shows a folder as one numbered row of entry slots, whether it is a fixed root area or a chain of
 * clusters. A slot number becomes a medium offset, and reads and changes go through the shared
 * sector cache, from which a commit later writes the changed sectors. Listing, lookup and the
 * search for a free slot share one walk that stops at the end mark. A path is opened by looking up
 * each name in the folder before it, from the root down.
 */
#include "fat_folder.h"

#include <cstring>

#include "fat_error.h"

namespace dos::fat {

Folder::Folder(const Geometry& geometry, const FatTable& fat, SectorCache& sectors, std::uint32_t firstCluster)
    : geometry_(&geometry), sectors_(&sectors), root_(firstCluster == 0),
      fixed_(root_ && geometry.type != FatType::fat32) {
  if (fixed_) return;
  std::uint32_t first = root_ ? geometry.rootCluster : firstCluster;
  std::uint32_t limit = static_cast<std::uint32_t>(maxFolderSlots * DirEntry::size / geometry.clusterBytes());
  // One cluster more than the limit is asked for, so a chain of exactly the limit passes and a
  // longer one is told apart by its size.
  clusters_ = fat.chain(first, std::max<std::uint32_t>(limit, 1) + 1);
  if (clusters_.size() > std::max<std::uint32_t>(limit, 1)) throwCorrupt("folder longer than a folder may be");
}

std::size_t Folder::slotCount() const {
  if (fixed_) return geometry_->rootEntries;
  return clusters_.size() * (geometry_->clusterBytes() / DirEntry::size);
}

std::uint64_t Folder::slotOffset(std::size_t index) const {
  if (fixed_) return geometry_->rootOffset() + index * DirEntry::size;
  // With clusters of 2048 bytes there are 64 slots in each, so slot 70 is slot 6 of the second
  // cluster in the chain, 192 bytes into it.
  std::size_t perCluster = geometry_->clusterBytes() / DirEntry::size;
  return geometry_->clusterOffset(clusters_[index / perCluster]) + (index % perCluster) * DirEntry::size;
}

DirEntry Folder::slot(std::size_t index) const {
  std::uint64_t offset = slotOffset(index);
  std::uint64_t within = offset % geometry_->bytesPerSector;
  DirEntry entry;
  std::memcpy(entry.bytes.data(), sectors_->read(offset - within) + within, DirEntry::size);
  return entry;
}

void Folder::update(std::size_t index, const DirEntry& entry) {
  std::uint64_t offset = slotOffset(index);
  std::uint64_t within = offset % geometry_->bytesPerSector;
  std::memcpy(sectors_->change(offset - within) + within, entry.bytes.data(), DirEntry::size);
}

void Folder::place(std::size_t index, const DirEntry& entry) {
  // Read before the update overwrites the mark; a new end mark is needed only if this slot was the
  // end.
  bool wasEnd = slot(index).isEnd();
  update(index, entry);
  // Whatever lies after an end mark was never part of the folder.
  if (wasEnd && index + 1 < slotCount() && !slot(index + 1).isEnd()) update(index + 1, DirEntry{});
}

// Reads the cache once per sector, not once per slot. The visitor returns false to stop, and must
// copy the entry to keep it, as the next slot reuses it.
template <class Visit>
void Folder::scan(Visit&& visit) const {
  const std::size_t perSector = geometry_->bytesPerSector / DirEntry::size;
  DirEntry entry;
  for (std::size_t i = 0, n = slotCount(); i < n; i += perSector) {
    const std::uint8_t* sector = sectors_->read(slotOffset(i));
    for (std::size_t k = 0; k < perSector && i + k < n; ++k) {
      std::memcpy(entry.bytes.data(), sector + k * DirEntry::size, DirEntry::size);
      if (!visit(i + k, entry)) return;
    }
  }
}

std::vector<Folder::Found> Folder::entries() const {
  std::vector<Found> found;
  scan([&](std::size_t i, const DirEntry& raw) {
    if (raw.isEnd()) return false;
    if (std::optional<Entry> entry = raw.entry()) {
      entry->place = slotOffset(i);
      found.push_back(Found{std::move(*entry), i, raw});
    }
    return true;
  });
  return found;
}

// The stored names are compared as they are, upper-cased: no decoding of
// every entry for each lookup.
std::optional<Folder::Found> Folder::find(const DosName& name) const {
  DirEntry wanted;
  // Going through setName gives the wanted name the same blank padding and 05h first byte as a
  // stored one, so the bytes can be compared directly.
  wanted.setName(DosName{upperDosName(name.base), upperDosName(name.ext)});
  std::optional<Found> found;
  scan([&](std::size_t i, const DirEntry& raw) {
    if (raw.isEnd()) return false;
    if (raw.isDeleted() || raw.isLongName() || raw.isVolumeLabel()) return true;
    for (std::size_t k = 0; k < DIR_Name_Length; ++k) {
      if (upperDosChar(static_cast<char>(raw.bytes[k])) != static_cast<char>(wanted.bytes[k])) return true;
    }
    if (std::optional<Entry> entry = raw.entry()) {
      entry->place = slotOffset(i);
      found = Found{std::move(*entry), i, raw};
    }
    return !found;
  });
  return found;
}

// A deleted slot right behind a long-name part is passed over, so a new entry never lands behind
// parts written for another name. In the row long-name, deleted, deleted, the second deleted slot
// is taken. Nothing is returned when the folder is full.
std::optional<std::size_t> Folder::freeSlot() const {
  bool afterLongName = false;
  std::optional<std::size_t> free;
  scan([&](std::size_t i, const DirEntry& raw) {
    if (raw.isEnd() || (raw.isDeleted() && !afterLongName)) {
      free = i;
      return false;
    }
    afterLongName = !raw.isDeleted() && raw.isLongName();
    return true;
  });
  return free;
}

bool Folder::canGrow() const {
  return !fixed_ && slotCount() + geometry_->clusterBytes() / DirEntry::size <= maxFolderSlots;
}

// Extends only this object's cluster list; Transaction::growFolder sets the FAT links first, while
// the old last cluster is still at the back. The result is the first new slot.
std::size_t Folder::grow(std::uint32_t cluster) {
  std::size_t first = slotCount();
  clusters_.push_back(cluster);
  freshCluster(*geometry_, *sectors_, cluster);
  return first;
}

void freshCluster(const Geometry& geometry, SectorCache& sectors, std::uint32_t cluster) {
  std::uint64_t at = geometry.clusterOffset(cluster);
  for (std::uint32_t s = 0; s < geometry.sectorsPerCluster; ++s) sectors.fresh(at + std::uint64_t{s} * geometry.bytesPerSector);
}

Folder openFolder(const Geometry& geometry, const FatTable& fat, SectorCache& sectors, const FolderPath& path) {
  Folder folder(geometry, fat, sectors, 0);
  for (const DosName& name : path) {
    std::optional<Folder::Found> found = folder.find(name);
    if (!found || !found->entry.isFolder() || found->entry.isDotEntry())
      throw DosError(dos_error::pathNotFound, "folder not found");
    std::uint32_t cluster = found->raw.firstCluster(geometry.type);
    // Cluster 0 means the root to the Folder constructor, so without this check a damaged entry
    // would open the root in place of the folder.
    if (cluster == 0) throwCorrupt("folder without a cluster");
    folder = Folder(geometry, fat, sectors, cluster);
  }
  return folder;
}

}  // namespace dos::fat
