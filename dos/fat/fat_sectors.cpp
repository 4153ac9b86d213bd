/*
 * Holds sectors in a map keyed by byte offset, so one already there is not read from the medium
 * again. change() and fresh() mark what they hand out, and sectors() later shows which ones a
 * commit has to write.
 */
#include "fat_sectors.h"

namespace dos::fat {

SectorCache::Sector& SectorCache::load(std::uint64_t offset) {
  auto [it, added] = sectors_.try_emplace(offset);
  if (added) {
    try {
      it->second.bytes.resize(sectorBytes_);
      medium_->read(offset, it->second.bytes.data(), sectorBytes_);
    } catch (...) {
      // An entry left behind would pass for a loaded sector at the next call.
      sectors_.erase(it);
      throw;
    }
  }
  return it->second;
}

const std::uint8_t* SectorCache::read(std::uint64_t offset) { return load(offset).bytes.data(); }

std::uint8_t* SectorCache::change(std::uint64_t offset) {
  Sector& sector = load(offset);
  sector.changed = true;
  return sector.bytes.data();
}

std::uint8_t* SectorCache::fresh(std::uint64_t offset) {
  Sector& sector = sectors_[offset];
  sector.bytes.assign(sectorBytes_, 0);
  sector.changed = true;
  return sector.bytes.data();
}

}  // namespace dos::fat
