// Which clusters a transaction takes, links and frees, and the files'
// data streamed into them.
#include <algorithm>
#include <cstring>

#include "dos_error.h"
#include "fat_folder.h"
#include "fat_transaction.h"

namespace dos::fat {

std::uint32_t Transaction::clustersFor(std::uint64_t bytes) const {
  return static_cast<std::uint32_t>((bytes + geometry_.clusterBytes() - 1) / geometry_.clusterBytes());
}

// In place, a cluster freed by this transaction stays taken until the
// commit: the entries on the medium may still reach it. A cluster holding
// staged data is taken until the data is named or dropped.
bool Transaction::allocatable(std::uint32_t cluster) const {
  return fat_.isFree(cluster) && !held_[cluster] && (mode_ != WriteMode::inPlace || onMedium().isFree(cluster));
}

// One round from the cursor over the free clusters only, to the last
// cluster, then from the first to where the round began, up to `count`
// clusters the transaction may take: it reads the FAT no further than it
// must. Returns where the next search is to begin.
std::uint32_t Transaction::search(std::uint32_t count, const std::function<void(std::uint32_t)>& take) const {
  const std::uint32_t last = geometry_.lastCluster();
  std::uint32_t found = 0, after = cursor_;
  if (count == 0) return after;
  auto round = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t c = fat_.nextFree(from, to); c != 0 && found < count; c = c >= to ? 0 : fat_.nextFree(c + 1, to)) {
      if (allocatable(c)) {
        take(c);
        ++found;
      }
      after = c == last ? 2 : c + 1;
    }
  };
  round(cursor_, last);
  if (found < count && cursor_ > 2) round(2, cursor_ - 1);
  return after;
}

std::vector<std::uint32_t> Transaction::pick(std::uint32_t count) {
  std::vector<std::uint32_t> picked;
  cursor_ = search(count, [&](std::uint32_t c) { picked.push_back(c); });
  if (picked.size() < count) throw DosError(dos_error::diskFull);
  lastPicked_ = picked.empty() ? lastPicked_ : picked.back();
  return picked;
}

std::uint32_t Transaction::allocatableUpTo(std::uint32_t enough) const {
  std::uint32_t found = 0;
  search(enough, [&](std::uint32_t) { ++found; });
  return found;
}

void Transaction::link(const std::vector<std::uint32_t>& clusters) {
  for (std::size_t i = 0; i < clusters.size(); ++i)
    fat_.set(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : fat_.endOfChain());
}

void Transaction::freeChain(const std::vector<std::uint32_t>& clusters) {
  for (std::uint32_t c : clusters) fat_.set(c, 0);
}

std::size_t Transaction::growFolder(Folder& folder, std::uint32_t cluster) {
  fat_.set(folder.clusters().back(), cluster);
  fat_.set(cluster, fat_.endOfChain());
  newFolderClusters_.push_back(cluster);
  return folder.grow(cluster);
}

void Transaction::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (image_)
    image_->write(offset, data, size);
  else if (journal_ && reachable(offset, size))
    stash(offset, data, size);
  else {
    volume_.medium_.write(offset, data, size);
    if (journal_) journal_->addData(offset, data, size);
  }
}

// Whether an entry on the medium may reach the bytes: anything before the
// clusters, and every cluster the medium's FAT does not have free.
bool Transaction::reachable(std::uint64_t offset, std::size_t size) const {
  if (offset < geometry_.dataOffset) return true;
  const std::uint32_t clusterBytes = geometry_.clusterBytes();
  std::uint64_t first = (offset - geometry_.dataOffset) / clusterBytes + 2;
  std::uint64_t last = (offset + size - 1 - geometry_.dataOffset) / clusterBytes + 2;
  for (std::uint64_t c = first; c <= last && c <= geometry_.lastCluster(); ++c)
    if (!onMedium().isFree(static_cast<std::uint32_t>(c))) return true;
  return false;
}

// Every write of the engine covers whole sectors.
void Transaction::stash(std::uint64_t offset, const void* data, std::size_t size) {
  const std::uint32_t sector = geometry_.bytesPerSector;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < size; done += sector)
    stashed_[offset + done].assign(bytes + done, bytes + done + std::min<std::size_t>(sector, size - done));
}

// Whole clusters of data, those that follow each other on the medium in
// one write.
void Transaction::writeClusters(const std::uint32_t* clusters, std::size_t count, const char* data) {
  const std::uint32_t clusterBytes = geometry_.clusterBytes();
  for (std::size_t i = 0; i < count;) {
    std::size_t run = 1;
    while (i + run < count && clusters[i + run] == clusters[i] + run) ++run;
    writeAt(geometry_.clusterOffset(clusters[i]), data + i * clusterBytes, run * clusterBytes);
    i += run;
  }
}

// Streams the source into the clusters, those that follow each other on
// the medium in one write; the rest of the last cluster is zeros.
std::uint64_t Transaction::writeData(const std::vector<std::uint32_t>& clusters, std::uint64_t size,
                                     const Source& source) {
  const std::uint32_t clusterBytes = geometry_.clusterBytes();
  const std::size_t perBuffer = std::max<std::size_t>(1, (64u << 10) / clusterBytes);
  std::vector<char>& buffer = buffer_;
  buffer.resize(perBuffer * clusterBytes);
  std::uint64_t written = 0;
  for (std::size_t first = 0; first < clusters.size() && written < size;) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - written));
    std::size_t got = 0;
    while (got < want) {
      std::size_t n = source(buffer.data() + got, want - got);
      if (n == 0) break;
      got += std::min(n, want - got);
    }
    if (got == 0) break;
    std::size_t count = (got + clusterBytes - 1) / clusterBytes;
    std::memset(buffer.data() + got, 0, count * clusterBytes - got);
    writeClusters(clusters.data() + first, count, buffer.data());
    first += count;
    written += got;
    if (got < want) break;
  }
  return written;
}

}  // namespace dos::fat
