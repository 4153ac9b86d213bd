#include "fat_table.h"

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
      std::size_t at = cluster + cluster / 2;
      std::uint32_t pair = static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
      return cluster & 1 ? pair >> 4 : pair & 0xFFF;
    }
    case FatType::fat16: {
      std::size_t at = std::size_t{cluster} * 2;
      return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
    }
    case FatType::fat32: break;
  }
  std::size_t at = std::size_t{cluster} * 4;
  return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24)) & 0x0FFFFFFF;
}

void FatTable::set(std::uint32_t cluster, std::uint32_t value) {
  std::uint8_t* b = bytes_.data();
  auto byte = [](std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  switch (type_) {
    case FatType::fat12: {
      std::size_t at = cluster + cluster / 2;
      if (cluster & 1) {
        b[at] = byte((b[at] & 0x0F) | (value << 4));
        b[at + 1] = byte(value >> 4);
      } else {
        b[at] = byte(value);
        b[at + 1] = byte((b[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
      }
      return;
    }
    case FatType::fat16: {
      std::size_t at = std::size_t{cluster} * 2;
      b[at] = byte(value);
      b[at + 1] = byte(value >> 8);
      return;
    }
    case FatType::fat32: break;
  }
  // The top four bits of a FAT32 entry are reserved and kept.
  std::size_t at = std::size_t{cluster} * 4;
  b[at] = byte(value);
  b[at + 1] = byte(value >> 8);
  b[at + 2] = byte(value >> 16);
  b[at + 3] = byte((b[at + 3] & 0xF0) | ((value >> 24) & 0x0F));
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
