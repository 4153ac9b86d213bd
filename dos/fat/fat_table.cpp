/*
 * Keeps a volume's file allocation table in memory as pages read when first needed, and decodes,
 * changes, walks and compares its entries. Tables built on one origin share the pages it has read;
 * a change goes to a copy of the page held in changed_, so the origin still shows the table as it
 * was read. Free clusters are counted once, on demand, and set() keeps that count in step
 * afterwards. Chain walks report the clusters they pass to a VisitedClusters, which throws when
 * one comes up twice; handed on from chain to chain, it also finds clusters that two chains share.
 */
#include "fat_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "fat_layout.h"
#include "fat_error.h"

namespace dos::fat {

namespace {

// FAT16 and FAT32 entries in place, one load each (little-endian on the
// medium): the scans over whole pages are most of what a write costs on
// a large volume.
template <unsigned width>
std::uint32_t entryIn(const std::uint8_t* page, std::size_t index) {
  if constexpr (width == 4) {
    std::uint32_t v;
    std::memcpy(&v, page + index * 4, 4);
    if constexpr (std::endian::native == std::endian::big)
      v = (v >> 24) | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | (v << 24);
    // The top four bits are no part of the cluster number; left in, they would make a free entry
    // look used and a link look broken.
    return v & 0x0FFFFFFF;
  } else {
    std::uint16_t v;
    std::memcpy(&v, page + index * 2, 2);
    if constexpr (std::endian::native == std::endian::big) v = static_cast<std::uint16_t>(v >> 8 | v << 8);
    return v;
  }
}

// Whether the eight entries from `index` lead each to the next, the first
// to `to`; without a branch inside, so that the compiler vectorizes it.
template <unsigned width>
bool leadOn(const std::uint8_t* page, std::size_t index, std::uint32_t to) {
  // With index 5 and to 7, entries 5 to 12 must hold 7 to 14. The caller keeps all eight inside
  // the page.
  bool run = true;
  for (std::uint32_t k = 0; k < 8; ++k) run &= entryIn<width>(page, index + k) == to + k;
  return run;
}

// Whether none of the eight entries from `index` is zero, that is free; it too has no early exit,
// so that it can be vectorized.
template <unsigned width>
bool allInUse(const std::uint8_t* page, std::size_t index) {
  bool used = true;
  for (std::uint32_t k = 0; k < 8; ++k) used &= entryIn<width>(page, index + k) != 0;
  return used;
}

// The highest value an entry of the type can hold. It and the seven below it end a chain, which is
// why the walks compare with endMark_ - 7.
std::uint32_t endMarkOf(FatType type) {
  switch (type) {
    case FatType::fat12: return 0xFFF;
    case FatType::fat16: return 0xFFFF;
    case FatType::fat32: break;
  }
  return 0x0FFFFFFF;
}

}  // namespace

// Reads the page through the reader on first use. The slot is filled last: if the reader throws,
// it stays empty and the next call tries again.
const FatTable::Page& FatTable::Origin::page(std::size_t index) {
  std::shared_ptr<const Page>& slot = pages[index];
  if (!slot) {
    auto read = std::make_shared_for_overwrite<Page>();
    std::uint64_t from = std::uint64_t{index} * pageBytes;
    // The last page may be only partly table: with a table of one and a half pages, index 1 reads
    // half a page and the rest is zeroed.
    std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(pageBytes, tableBytes - from));
    reader(from, read->data(), size);
    std::memset(read->data() + size, 0, pageBytes - size);  // past the end of the table
    slot = std::move(read);
  }
  return *slot;
}

FatTable::FatTable(const Geometry& geometry, std::shared_ptr<Origin> origin)
    : type_(geometry.type), lastCluster_(geometry.lastCluster()), endMark_(endMarkOf(geometry.type)),
      sectorBytes_(geometry.bytesPerSector), sectorCount_(geometry.sectorsPerFat), origin_(std::move(origin)) {
  origin_->tableBytes = geometry.fatBytes();
  // Rounded up, so that a partly filled last page has a slot too. changed_ gets as many slots,
  // empty until a page is changed.
  origin_->pages.resize(static_cast<std::size_t>((origin_->tableBytes + pageBytes - 1) / pageBytes));
  changed_.resize(origin_->pages.size());
}

FatTable::FatTable(const Geometry& geometry, Reader reader)
    : FatTable(geometry, std::make_shared<Origin>(Origin{std::move(reader), 0, {}})) {}

FatTable::FatTable(const Geometry& geometry, const std::vector<std::uint8_t>& bytes)
    : FatTable(geometry, [&bytes](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
        std::memcpy(into, bytes.data() + offset, size);
      }) {
  // Every page now, while the bytes are there to read.
  for (std::size_t p = 0; p < origin_->pages.size(); ++p) origin_->page(p);
  // The reader refers to the caller's vector, which may be gone after construction; with every
  // page loaded it is not needed again.
  origin_->reader = nullptr;
}

std::uint32_t FatTable::get(std::uint32_t cluster) const {
  switch (type_) {
    case FatType::fat12: {
      // An entry takes a byte and a half. Cluster 4 starts at byte 6 and is the low 12 bits of the
      // pair there; cluster 5 starts at byte 7 and is the high 12. The two bytes are fetched
      // separately because they may lie in different pages.
      std::uint64_t byte = cluster + cluster / 2;
      std::uint32_t pair = *at(byte) | std::uint32_t{*at(byte + 1)} << 8;
      return cluster & 1 ? pair >> 4 : pair & 0xFFF;
    }
    case FatType::fat16: return le16(at(std::uint64_t{cluster} * 2));
    case FatType::fat32: break;
  }
  return le32(at(std::uint64_t{cluster} * 4)) & 0x0FFFFFFF;
}

void FatTable::set(std::uint32_t cluster, std::uint32_t value) {
  bool wasFree = isFree(cluster);
  setEntry(cluster, value);
  // 1 when a used cluster becomes free, -1 when a free one is taken, 0 when it stays as it was, so
  // rewriting a link does not disturb the counts.
  std::int64_t change = std::int64_t{isFree(cluster)} - wasFree;
  freed_ += change;
  if (free_) *free_ = static_cast<std::uint32_t>(*free_ + change);
}

// The page of the byte made this table's own: the origin's is never
// written, and a page still shared with a copy is copied first.
std::uint8_t* FatTable::changeAt(std::uint64_t byte) {
  // An empty slot means the page is still as the origin has it. Copies of a table share their
  // changed pages until one of them writes, which use_count() shows.
  std::size_t index = static_cast<std::size_t>(byte / pageBytes);
  std::shared_ptr<Page>& own = changed_[index];
  if (!own)
    own = std::make_shared<Page>(origin_->page(index));
  else if (own.use_count() > 1)
    own = std::make_shared<Page>(*own);
  return own->data() + byte % pageBytes;
}

// Stores the entry alone; freed_ and free_ are brought up to date by set(), which looks at the
// entry before and after.
void FatTable::setEntry(std::uint32_t cluster, std::uint32_t value) {
  switch (type_) {
    case FatType::fat12: {
      // Two entries share the middle byte of three: keep the neighbour's half.
      std::uint64_t byte = cluster + cluster / 2;
      std::uint32_t pair = *at(byte) | std::uint32_t{*at(byte + 1)} << 8;
      // For cluster 5 and value 0xABC the pair becomes 0xABC0 with its low four bits kept, those
      // being the end of cluster 4's entry.
      pair = cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0x0FFF);
      *changeAt(byte) = static_cast<std::uint8_t>(pair);
      *changeAt(byte + 1) = static_cast<std::uint8_t>(pair >> 8);
      return;
    }
    case FatType::fat16: put16(changeAt(std::uint64_t{cluster} * 2), value); return;
    case FatType::fat32: break;
  }
  // The top four bits of a FAT32 entry are reserved and kept.
  std::uint8_t* entry = changeAt(std::uint64_t{cluster} * 4);
  put32(entry, (le32(entry) & 0xF0000000) | (value & 0x0FFFFFFF));
}

// Gives 0 at the end of the chain. A free entry, a 1 or a number past the last cluster throws, so
// a result other than 0 can be used as an index.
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
  // The step to the next cluster runs before the limit is tested, so the entry of the last cluster
  // returned is checked as well, and a broken one throws even when the limit ends the walk.
  for (std::uint32_t c = first; c != 0 && clusters.size() < limit; c = next(c)) {
    visited.visit(c);
    clusters.push_back(c);
  }
  return clusters;
}

// The walk of every chain before a write, which must not cost much more
// than reading the FAT: FAT16 and FAT32 a run of clusters that each lead
// to the next at a time (the usual shape of a file), decoded in place
// within its page.
std::uint64_t FatTable::visitChain(std::uint32_t first, VisitedClusters& visited) const {
  switch (type_) {
    case FatType::fat12: break;
    case FatType::fat16: return visitRuns<2>(first, visited);
    case FatType::fat32: return visitRuns<4>(first, visited);
  }
  std::uint64_t length = 0;
  for (std::uint32_t c = first; c != 0; c = next(c), ++length) visited.visit(c);
  return length;
}

// Visits the chain run by run and returns its length in clusters. `first` is not checked here: it
// must lie between 2 and lastCluster_.
template <unsigned width>
std::uint64_t FatTable::visitRuns(std::uint32_t first, VisitedClusters& visited) const {
  constexpr std::uint32_t perPage = pageBytes / width;
  std::uint64_t length = 0;
  for (std::uint32_t c = first;;) {
    const std::uint8_t* page = pageFor(c / perPage);
    const std::uint32_t base = c / perPage * perPage, pageLast = std::min(base + perPage - 1, lastCluster_);
    std::uint32_t last = c, value = entryIn<width>(page, c - base);
    // `value` is always the entry of `last`. If 10 leads to 11, 11 to 12 and 12 to 40, the loop
    // stops with last 12 and value 40; clusters 10 to 12 are visited and the walk goes on at 40.
    while (value == last + 1 && last < pageLast) {
      // The eight entries after `last` must fit in the page. With last 10, entries 11 to 18
      // holding 12 to 19 move last to 18, whose entry is then known to be 19.
      if (pageLast - last >= 8 && leadOn<width>(page, last + 1 - base, last + 2)) {
        last += 8;
        value = last + 1;
      } else {
        value = entryIn<width>(page, ++last - base);
      }
    }
    // Marked before the link is followed, so a chain that leads back into itself throws here on
    // its second pass instead of going round for ever. A run cut at the page's end continues as
    // the next one.
    visited.visit(c, last);
    length += last - c + 1;
    if (value >= endMark_ - 7) return length;
    if (value < 2 || value > lastCluster_) throwCorrupt("broken cluster chain");
    c = value;
  }
}

bool FatTable::holdsMediaMark() const {
  // The end mark without its low byte, 0xF00 on FAT12: entry 0 must have all those bits set, while
  // its low byte may be anything.
  std::uint32_t high = (endMark_ & ~0xFFu);
  return (get(0) & high) == high;
}

std::uint32_t FatTable::freeCount() const {
  if (!free_) free_ = countFree();
  return *free_;
}

std::uint32_t FatTable::countFree() const {
  switch (type_) {
    case FatType::fat12: break;
    case FatType::fat16: return countFreeIn<2>();
    case FatType::fat32: return countFreeIn<4>();
  }
  std::uint32_t count = 0;
  // Entries 0 and 1 stand for no cluster, so counting starts at 2.
  for (std::uint32_t c = 2; c <= lastCluster_; ++c) count += isFree(c);
  return count;
}

// A page at a time, a whole entry at a time, which the compiler can vectorize.
template <unsigned width>
std::uint32_t FatTable::countFreeIn() const {
  constexpr std::uint32_t perPage = pageBytes / width;
  std::uint32_t count = 0;
  for (std::uint32_t c = 2; c <= lastCluster_;) {
    const std::uint8_t* page = pageFor(c / perPage);
    // Ending at lastCluster_ keeps the entries after it, and the zeros that fill up the last page,
    // from counting as free clusters.
    const std::uint32_t base = c / perPage * perPage, end = std::min(lastCluster_ + 1, base + perPage);
    for (; c < end; ++c) count += entryIn<width>(page, c - base) == 0;
  }
  return count;
}

// The first free cluster from `from` to `to`, both included, or 0 when there is none; 0 is never a
// cluster's number.
std::uint32_t FatTable::nextFree(std::uint32_t from, std::uint32_t to) const {
  const std::uint32_t last = std::min(to, lastCluster_);
  switch (type_) {
    case FatType::fat12: break;
    case FatType::fat16: return nextFreeIn<2>(from, last);
    case FatType::fat32: return nextFreeIn<4>(from, last);
  }
  for (std::uint32_t c = from; c <= last; ++c)
    if (isFree(c)) return c;
  return 0;
}

// Eight entries at a time past those in use.
template <unsigned width>
std::uint32_t FatTable::nextFreeIn(std::uint32_t from, std::uint32_t last) const {
  constexpr std::uint32_t perPage = pageBytes / width;
  for (std::uint32_t c = from; c <= last;) {
    const std::uint8_t* page = pageFor(c / perPage);
    const std::uint32_t base = c / perPage * perPage, end = std::min(last + 1, base + perPage);
    while (end - c >= 8 && allInUse<width>(page, c - base)) c += 8;
    // Reached with a free entry among the next eight, or with fewer than eight left in the range
    // or page.
    for (; c < end; ++c)
      if (entryIn<width>(page, c - base) == 0) return c;
  }
  return 0;
}

const std::uint8_t* FatTable::sector(std::uint32_t index) const { return at(std::uint64_t{index} * sectorBytes_); }

// Tables read from another origin share no page: all are compared.
std::vector<std::size_t> FatTable::pagesEitherChanged(const FatTable& other) const {
  // Pages are compared by pointer: two empty slots, or one copy shared by both tables, are equal
  // without a look at the bytes. Different pointers may still hold equal bytes, so the callers
  // compare the contents.
  std::vector<std::size_t> pages;
  for (std::size_t p = 0; p < changed_.size(); ++p)
    if (origin_ != other.origin_ || changed_[p] != other.changed_[p]) pages.push_back(p);
  return pages;
}

std::vector<std::uint32_t> FatTable::sectorsDifferingFrom(const FatTable& other) const {
  std::vector<std::uint32_t> sectors;
  const std::uint32_t perPage = static_cast<std::uint32_t>(pageBytes) / sectorBytes_;
  for (std::size_t p : pagesEitherChanged(other)) {
    // The sectorCount_ bound leaves out the filling behind the table in its last page.
    for (std::uint32_t s = static_cast<std::uint32_t>(p) * perPage; s < (p + 1) * perPage && s < sectorCount_; ++s)
      if (std::memcmp(sector(s), other.sector(s), sectorBytes_) != 0) sectors.push_back(s);
  }
  return sectors;
}

std::vector<std::uint32_t> FatTable::clustersDifferingFrom(const FatTable& other) const {
  std::vector<std::uint32_t> clusters;
  auto compare = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t c = std::max(from, 2u); c <= std::min(to, lastCluster_); ++c)
      if (get(c) != other.get(c)) clusters.push_back(c);
  };
  if (type_ == FatType::fat12) {
    // Entries of a byte and a half may straddle pages; a FAT12 table is small.
    if (!pagesEitherChanged(other).empty()) compare(2, lastCluster_);
    return clusters;
  }
  const std::uint32_t perPage = static_cast<std::uint32_t>(pageBytes) / (type_ == FatType::fat32 ? 4 : 2);
  for (std::size_t p : pagesEitherChanged(other))
    compare(static_cast<std::uint32_t>(p * perPage), static_cast<std::uint32_t>((p + 1) * perPage - 1));
  return clusters;
}

std::vector<std::uint8_t> FatTable::bytes() const {
  std::vector<std::uint8_t> all(static_cast<std::size_t>(origin_->tableBytes));
  for (std::size_t p = 0; p < changed_.size(); ++p) {
    std::size_t from = p * pageBytes;
    // pageFor() gives unchanged pages as well, so the result is the whole table; the last copy is
    // cut to the table's end.
    std::memcpy(all.data() + from, pageFor(p), std::min(pageBytes, all.size() - from));
  }
  return all;
}

// Records clusters first to last and throws if one was recorded before. Few runs are kept as a
// list, which suits unfragmented chains; past mostRuns they move to a bitmap for good, and a
// filled seen_ tells which form is in use.
void VisitedClusters::visit(std::uint32_t first, std::uint32_t last) {
  if (seen_.empty()) {
    for (auto [from, to] : runs_)
      if (first <= to && from <= last) metAgain();
    // A run that starts right after the latest one extends it: 2 to 9 followed by 10 to 20 becomes
    // 2 to 20 and takes no new place in the list.
    if (!runs_.empty() && runs_.back().second + 1 == first)
      runs_.back().second = last;
    else if (runs_.size() < mostRuns)
      runs_.emplace_back(first, last);
    else {
      seen_.resize(std::size_t{lastCluster_} / 64 + 1);
      for (auto [from, to] : runs_) mark(from, to);
      runs_.clear();
      mark(first, last);
    }
    return;
  }
  mark(first, last);
}

void VisitedClusters::mark(std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t word = first / 64; word <= last / 64; ++word) {
    // For clusters 60 to 70, word 0 takes bits 60 to 63 and word 1 bits 0 to 6. Both shifts below
    // stay under 64, as a shift by the full width would be undefined.
    std::uint32_t from = word == first / 64 ? first % 64 : 0, to = word == last / 64 ? last % 64 : 63;
    std::uint64_t bits = (~std::uint64_t{0} >> (63 - to)) & (~std::uint64_t{0} << from);
    // Tested before the bits are set, or the run would collide with itself.
    if (seen_[word] & bits) metAgain();
    seen_[word] |= bits;
  }
}

void VisitedClusters::metAgain() { throwCorrupt("cluster chain loops"); }

}  // namespace dos::fat
