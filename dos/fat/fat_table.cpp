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

std::uint32_t FatTable::freeCount() const {
  std::uint32_t count = 0;
  for (std::uint32_t c = 2; c <= lastCluster_; ++c) count += get(c) == 0;
  return count;
}

void VisitedClusters::visit(std::uint32_t cluster) {
  if (seen_[cluster]) throwCorrupt("cluster chain loops");
  seen_[cluster] = true;
}

}  // namespace dos::fat
