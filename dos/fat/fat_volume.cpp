#include "fat_volume.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "fat_check.h"
#include "fat_error.h"
#include "fat_file_reader.h"
#include "fat_folder.h"

namespace dos::fat {

// The sector size of 512 lasts only until load() replaces the cache with one of the volume's own
// sector size.
Volume::Volume(const std::filesystem::path& medium, OpenOptions options)
    : options_(std::move(options)), medium_(medium, options_.writable, options_.beforeWrite),
      sectors_(medium_, 512) {
  load();
}

void Volume::load() {
  std::vector<std::uint8_t> boot(static_cast<std::size_t>(std::min<std::uint64_t>(medium_.size(), 4096)));
  if (boot.size() < 512) throw DosError(dos_error::deviceIoError, "not formatted");
  medium_.read(0, boot.data(), boot.size());
  std::optional<Geometry> geometry = readGeometry(boot, medium_.size());
  if (!geometry) throw DosError(dos_error::deviceIoError, "not formatted");
  geometry_ = *geometry;
  // The FAT is read as it is used (fat_table.h): a change reads the pages
  // it reaches, not all of them. To write, each page read is compared with
  // the other copies there.
  fat_.emplace(geometry_, [this](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    medium_.read(geometry_.fatOffset(0) + offset, into, size);
    if (!options_.writable) return;
    compared_.resize(size);
    for (std::uint32_t copy = 1; copy < geometry_.fatCount; ++copy) {
      medium_.read(geometry_.fatOffset(copy) + offset, compared_.data(), size);
      copiesDiffer_ = copiesDiffer_ || std::memcmp(into, compared_.data(), size) != 0;
    }
  });
  sectors_ = SectorCache(medium_, geometry_.bytesPerSector);
  differingCopies_.clear();
  copiesDiffer_ = false;
}

std::vector<std::vector<std::uint8_t>> Volume::readCopies() const {
  std::vector<std::vector<std::uint8_t>> copies;
  for (std::uint32_t copy = 0; copy < geometry_.fatCount; ++copy) {
    copies.emplace_back(static_cast<std::size_t>(geometry_.fatBytes()));
    medium_.read(geometry_.fatOffset(copy), copies.back().data(), copies.back().size());
  }
  return copies;
}

void Volume::keepDifferingCopies() {
  if (copiesDiffer_ && differingCopies_.empty()) differingCopies_ = readCopies();
}

// A write never builds on a damaged FAT, nor copies one over a good one:
// where the copies differ it takes the first that is sound, as fsck.fat
// judges them (the first entry holding the media mark, every chain
// whole), and refuses when none is.
void Volume::chooseSoundCopy() {
  std::vector<std::vector<std::uint8_t>> copies = readCopies();
  if (std::all_of(copies.begin(), copies.end(), [&](const auto& copy) { return copy == copies.front(); })) {
    copiesDiffer_ = false;
    return;
  }
  for (const std::vector<std::uint8_t>& bytes : copies) {
    FatTable candidate(geometry_, bytes);
    if (!candidate.holdsMediaMark()) continue;
    try {
      checkVolume(geometry_, candidate, sectors_);
    } catch (const DosError&) {
      continue;
    }
    fat_.emplace(std::move(candidate));
    differingCopies_ = std::move(copies);
    return;
  }
  throwCorrupt("FAT copies differ and none is sound");
}

void Volume::reopen(bool replaced) {
  if (!replaced) {
    // Changed in place by our commit, whose FAT the caller has put here:
    // only what was read of its sectors is stale.
    sectors_ = SectorCache(medium_, geometry_.bytesPerSector);
    return;
  }
  {
    // Our lock went with the old image. Should another writer have locked
    // the new one first, it is ours to read only.
    std::filesystem::path path = medium_.path();
    medium_.close();
    try {
      medium_ = Medium(path, options_.writable, options_.beforeWrite);
    } catch (const DosError& error) {
      if (error.number() != dos_error::permissionDenied) throw;
      medium_ = Medium(path, false, options_.beforeWrite);
    }
  }
  load();
}

WriteMode Volume::writeMode() const {
  if (options_.writeMode) return *options_.writeMode;
  // The journal is found by the name we open: another name of the image
  // would not see it.
  if (medium_.kind() == Medium::Kind::blockDevice || medium_.hasOtherNames()) return WriteMode::inPlace;
  return WriteMode::journaled;
}

std::vector<Entry> Volume::list(const FolderPath& folder) const {
  std::vector<Entry> listed;
  std::set<std::pair<std::string, std::string>> seen;
  for (Folder::Found& found : openFolder(geometry_, *fat_, sectors_, folder).entries()) {
    // Of equal names only the first is seen, as find sees it.
    DosName folded = foldedDosName(found.entry.name);
    bool first = seen.emplace(folded.base, folded.ext).second;
    if (first && found.entry.isListed()) listed.push_back(std::move(found.entry));
  }
  return listed;
}

std::optional<Entry> Volume::find(const FolderPath& folder, const DosName& name) const {
  std::optional<Folder::Found> found = openFolder(geometry_, *fat_, sectors_, folder).find(name);
  if (!found) return std::nullopt;
  return found->entry;
}

// Counts through the whole FAT at each call. The product is formed in 64 bits: 2,000,000 free
// clusters of 4096 bytes are 8,192,000,000 bytes, more than 32 bits hold.
std::uint64_t Volume::freeBytes() const { return std::uint64_t{fat_->freeCount()} * geometry_.clusterBytes(); }

FileReader Volume::openFile(const FolderPath& folder, const DosName& name) const {
  std::optional<Folder::Found> found = openFolder(geometry_, *fat_, sectors_, folder).find(name);
  if (!found) throw DosError(dos_error::fileNotFound, "file not found");
  if (found->entry.isFolder()) throw DosError(accessDenied, "a folder, not a file");
  return FileReader(*this, found->entry, found->raw.firstCluster(geometry_.type));
}

}  // namespace dos::fat
