#pragma once
// One copy of the file allocation table: the entries of FAT12, FAT16 and
// FAT32, the checked step along a cluster chain, the count of free
// clusters and the search for them.
//
// The table is read from the medium a page at a time as entries are
// asked for, so that a change costs the pages it reaches, not the whole
// FAT (4 MB on a 4 GB FAT32 volume). Copies share their pages until one
// of them changes a page (copy on write): a transaction's table and the
// medium's differ only in the pages the transaction changed, and those
// alone are compared and written.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "fat_geometry.h"

namespace dos::fat {

class VisitedClusters;

class FatTable {
 public:
  // Reads `size` bytes of the FAT that start `offset` bytes into it.
  using Reader = std::function<void(std::uint64_t offset, std::uint8_t* into, std::size_t size)>;

  // Read through `reader` as entries are asked for. What it returns must
  // not change while the table (or a copy) may still ask: a medium whose
  // FAT we write is written only in pages a table has changed, which it
  // has read before.
  FatTable(const Geometry& geometry, Reader reader);
  // All of it in memory already.
  FatTable(const Geometry& geometry, const std::vector<std::uint8_t>& bytes);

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
  // Visits every cluster of the chain that starts at `first` (one of the
  // clusters), as next() steps along it; returns how many it has.
  std::uint64_t visitChain(std::uint32_t first, VisitedClusters& visited) const;

  // Counted over the whole table the first time it is asked, then kept.
  std::uint32_t freeCount() const;
  // Entries freed less entries taken since the table was read (copies
  // carry it on): what a kept free count changes by.
  std::int64_t freedSinceRead() const { return freed_; }
  // Entry 0 carries the media mark in its low byte and all its other bits
  // set; fsck.fat takes a copy whose entry 0 does not as corrupt.
  bool holdsMediaMark() const;
  // The first free cluster from `from` to `to` (at most the last one), or
  // 0 when none is; reads no further than that.
  std::uint32_t nextFree(std::uint32_t from, std::uint32_t to) const;
  std::uint32_t lastCluster() const { return lastCluster_; }

  std::uint32_t sectorBytes() const { return sectorBytes_; }
  std::uint32_t sectorCount() const { return sectorCount_; }
  // The bytes of one sector of the table.
  const std::uint8_t* sector(std::uint32_t index) const;
  // The sectors in which this table and `other` (a copy of the same
  // table, changed or not) differ, lowest first: only pages that either
  // has changed are compared.
  std::vector<std::uint32_t> sectorsDifferingFrom(const FatTable& other) const;
  // The clusters whose entries differ likewise, lowest first.
  std::vector<std::uint32_t> clustersDifferingFrom(const FatTable& other) const;
  // The whole table (reads all of it).
  std::vector<std::uint8_t> bytes() const;

 private:
  static constexpr std::size_t pageBytes = 16384;  // a multiple of every sector size
  using Page = std::array<std::uint8_t, pageBytes>;
  // The pages as the reader gives them, read once and shared by every copy.
  struct Origin {
    Reader reader;
    std::uint64_t tableBytes = 0;
    std::vector<std::shared_ptr<const Page>> pages;
    const Page& page(std::size_t index);
  };

  FatTable(const Geometry& geometry, std::shared_ptr<Origin> origin);
  const std::uint8_t* pageFor(std::size_t index) const {
    const std::shared_ptr<Page>& own = changed_[index];
    return own ? own->data() : origin_->page(index).data();
  }
  const std::uint8_t* at(std::uint64_t byte) const { return pageFor(byte / pageBytes) + byte % pageBytes; }
  std::uint8_t* changeAt(std::uint64_t byte);
  std::vector<std::size_t> pagesEitherChanged(const FatTable& other) const;
  void setEntry(std::uint32_t cluster, std::uint32_t value);
  std::uint32_t countFree() const;
  template <unsigned width>
  std::uint64_t visitRuns(std::uint32_t first, VisitedClusters& visited) const;
  template <unsigned width>
  std::uint32_t countFreeIn() const;
  template <unsigned width>
  std::uint32_t nextFreeIn(std::uint32_t from, std::uint32_t last) const;

  FatType type_;
  std::uint32_t lastCluster_;
  std::uint32_t endMark_;
  std::uint32_t sectorBytes_;
  std::uint32_t sectorCount_;
  std::shared_ptr<Origin> origin_;
  // The pages this table changed (null: the origin's), shared with its
  // copies until one of them writes there.
  std::vector<std::shared_ptr<Page>> changed_;
  mutable std::optional<std::uint32_t> free_;  // kept by set() once counted
  std::int64_t freed_ = 0;
};

// Guards a walk along chains: each cluster may be met once (a second
// visit is DosError 57). A few runs of consecutive clusters (a folder, a
// file written in one piece) are kept as runs; past that, a bit a cluster
// over the whole FAT, so that a short walk costs nothing like the FAT's size.
class VisitedClusters {
 public:
  explicit VisitedClusters(std::uint32_t lastCluster) : lastCluster_(lastCluster) {}
  void visit(std::uint32_t cluster) {
    if (seen_.empty()) return visit(cluster, cluster);
    std::uint64_t bit = std::uint64_t{1} << (cluster % 64);
    std::uint64_t& word = seen_[cluster / 64];
    if (word & bit) metAgain();
    word |= bit;
  }
  // The clusters from `first` to `last`.
  void visit(std::uint32_t first, std::uint32_t last);

 private:
  static constexpr std::size_t mostRuns = 16;
  [[noreturn]] static void metAgain();
  void mark(std::uint32_t first, std::uint32_t last);  // in the bits, a word at a time

  std::uint32_t lastCluster_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs_;  // first and last, while few
  std::vector<std::uint64_t> seen_;                            // once many
};

}  // namespace dos::fat
