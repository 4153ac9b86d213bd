#include "fat_table.h"

#include "fat_layout.h"
#include "fat_error.h"

namespace dos::fat {

FatTable::FatTable(const Geometry& geometry, std::vector<std::uint8_t> bytes)
    : type_(geometry.type), lastCluster_(geometry.lastCluster()), bytes_(std::move(bytes)) {
  switch (type_) {
    case FatType::fat12: endMark_ = 0xFFF; break;
    case FatType::fat16: endMark_ = 0xFFFF; break;
    case FatType::fat32: endMark_ = 0x0FFFFFFF; break;
  }
  free_ = countFree();
}

std::uint32_t FatTable::get(std::uint32_t cluster) const {
  const std::uint8_t* b = bytes_.data();
  switch (type_) {
    case FatType::fat12: {
      std::uint32_t pair = le16(b + cluster + cluster / 2);
      return cluster & 1 ? pair >> 4 : pair & 0xFFF;
    }
    case FatType::fat16: return le16(b + std::size_t{cluster} * 2);
    case FatType::fat32: break;
  }
  return le32(b + std::size_t{cluster} * 4) & 0x0FFFFFFF;
}

void FatTable::set(std::uint32_t cluster, std::uint32_t value) {
  bool wasFree = isFree(cluster);
  setEntry(cluster, value);
  free_ = free_ + isFree(cluster) - wasFree;
}

void FatTable::setEntry(std::uint32_t cluster, std::uint32_t value) {
  std::uint8_t* b = bytes_.data();
  switch (type_) {
    case FatType::fat12: {
      // Two entries share the middle byte of three: keep the neighbour's half.
      std::uint8_t* at = b + cluster + cluster / 2;
      std::uint32_t pair = le16(at);
      put16(at, cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0x0FFF));
      return;
    }
    case FatType::fat16: put16(b + std::size_t{cluster} * 2, value); return;
    case FatType::fat32: break;
  }
  // The top four bits of a FAT32 entry are reserved and kept.
  std::uint8_t* at = b + std::size_t{cluster} * 4;
  put32(at, (le32(at) & 0xF0000000) | (value & 0x0FFFFFFF));
}

std::uint32_t FatTable::next(std::uint32_t cluster) const {
  std::uint32_t value = get(cluster);
  if (value >= endMark_ - 7) return 0;  // the end-of-chain marks
  if (value < 2 || value > lastCluster_) throwCorrupt("broken cluster chain");
  return value;
}

std::vector<std::uint32_t> FatTable::chain(std::uint32_t first, std::uint32_t limit) const {
  std::vector<std::uint32_t> clusters;
  if (first == 0) return clusters;
  if (first < 2 || first > lastCluster_) throwCorrupt("chain starts outside the FAT");
  VisitedClusters visited(lastCluster_);
  for (std::uint32_t c = first; c != 0 && clusters.size() < limit; c = next(c)) {
    visited.visit(c);
    clusters.push_back(c);
  }
  return clusters;
}

bool FatTable::holdsMediaMark() const {
  std::uint32_t high = (endMark_ & ~0xFFu);
  return (get(0) & high) == high;
}

// One pass a whole entry at a time, which the compiler can vectorize.
std::uint32_t FatTable::countFree() const {
  const std::uint8_t* b = bytes_.data();
  std::uint32_t count = 0;
  switch (type_) {
    case FatType::fat32:
      for (std::uint32_t c = 2; c <= lastCluster_; ++c) count += (le32(b + std::size_t{c} * 4) & 0x0FFFFFFF) == 0;
      return count;
    case FatType::fat16:
      for (std::uint32_t c = 2; c <= lastCluster_; ++c) count += (b[std::size_t{c} * 2] | b[std::size_t{c} * 2 + 1]) == 0;
      return count;
    case FatType::fat12: break;
  }
  for (std::uint32_t c = 2; c <= lastCluster_; ++c) count += isFree(c);
  return count;
}

// FAT16 and FAT32 are searched a whole entry at a time, without decoding.
std::uint32_t FatTable::nextFree(std::uint32_t from) const {
  const std::uint8_t* b = bytes_.data();
  if (type_ == FatType::fat32) {
    for (std::uint32_t c = from; c <= lastCluster_; ++c)
      if ((le32(b + std::size_t{c} * 4) & 0x0FFFFFFF) == 0) return c;
    return 0;
  }
  if (type_ == FatType::fat16) {
    for (std::uint32_t c = from; c <= lastCluster_; ++c)
      if (b[std::size_t{c} * 2] == 0 && b[std::size_t{c} * 2 + 1] == 0) return c;
    return 0;
  }
  for (std::uint32_t c = from; c <= lastCluster_; ++c)
    if (isFree(c)) return c;
  return 0;
}

void VisitedClusters::visit(std::uint32_t cluster) {
  if (seen_[cluster]) throwCorrupt("cluster chain loops");
  seen_[cluster] = true;
}

}  // namespace dos::fat
