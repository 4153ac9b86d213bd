#pragma once
// One copy of the file allocation table, held in memory: the entries of
// FAT12, FAT16 and FAT32, the checked step along a cluster chain, the
// count of free clusters (counted once, then kept) and the search for them.
#include <cstdint>
#include <vector>

#include "fat_geometry.h"

namespace dos::fat {

class FatTable {
 public:
  FatTable(const Geometry& geometry, std::vector<std::uint8_t> bytes);

  std::uint32_t get(std::uint32_t cluster) const;
  void set(std::uint32_t cluster, std::uint32_t value);
  bool isFree(std::uint32_t cluster) const { return get(cluster) == 0; }
  std::uint32_t endOfChain() const { return endMark_; }

  // The cluster after `cluster` in its chain, or 0 at the end. A free,
  // bad or reserved entry, or one that points past the last cluster, is a
  // broken chain: DosError 57.
  std::uint32_t next(std::uint32_t cluster) const;

  // The clusters of the chain that starts at `first` (none for 0), at most
  // `limit` of them. A loop or a broken link is DosError 57.
  std::vector<std::uint32_t> chain(std::uint32_t first, std::uint32_t limit) const;

  std::uint32_t freeCount() const { return free_; }
  // Entry 0 carries the media mark in its low byte and all its other bits
  // set; fsck.fat takes a copy whose entry 0 does not as corrupt.
  bool holdsMediaMark() const;
  // The first free cluster from `from` to the last one, or 0 when none is.
  std::uint32_t nextFree(std::uint32_t from) const;
  std::uint32_t lastCluster() const { return lastCluster_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void setEntry(std::uint32_t cluster, std::uint32_t value);
  std::uint32_t countFree() const;

  FatType type_;
  std::uint32_t lastCluster_;
  std::vector<std::uint8_t> bytes_;
  std::uint32_t endMark_;
  std::uint32_t free_ = 0;  // kept by set()
};

// Guards a walk along chains: each cluster may be met once.
class VisitedClusters {
 public:
  explicit VisitedClusters(std::uint32_t lastCluster) : seen_(std::size_t{lastCluster} + 1) {}
  void visit(std::uint32_t cluster);  // a second visit is DosError 57

 private:
  std::vector<bool> seen_;
};

}  // namespace dos::fat
