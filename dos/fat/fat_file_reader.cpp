/*
 * Streams a file from the medium by following its cluster chain. The constructor checks the first
 * cluster, read() turns the position within the current cluster into a medium offset, and step()
 * follows the FAT link once that cluster is used up. Clusters entered are recorded in visited_, so
 * a loop is noticed.
 */
#include "fat_file_reader.h"

#include <algorithm>

#include "fat_error.h"
#include "fat_volume.h"

namespace dos::fat {

FileReader::FileReader(const Volume& volume, Entry entry, std::uint32_t firstCluster)
    : volume_(&volume), entry_(std::move(entry)), cluster_(firstCluster), remaining_(entry_.size),
      visited_(volume.geometry_.lastCluster()) {
  if (remaining_ == 0) return;
  if (cluster_ < 2 || cluster_ > volume.geometry_.lastCluster()) throwCorrupt("file starts outside the FAT");
  visited_.visit(cluster_);
}

void FileReader::step() {
  std::uint32_t next = volume_->fat_->next(cluster_);
  if (next == 0) throwCorrupt("file is longer than its cluster chain");
  visited_.visit(next);
  cluster_ = next;
  used_ = 0;
}

std::size_t FileReader::read(char* buffer, std::size_t size) {
  const Geometry& g = volume_->geometry_;
  const FatTable& fat = *volume_->fat_;
  std::size_t done = 0;
  while (done < size && remaining_ > 0) {
    // Stepping waits until more bytes are wanted, so a file that ends exactly on a cluster
    // boundary never follows its last link.
    if (used_ == g.clusterBytes()) step();
    // Fixed before the loop below moves cluster_ and used_ to the end of the run. With 512-byte
    // clusters 5, 6, 7 and 1200 bytes wanted, n goes 512, 1024, 1200 and used_ ends at 176.
    std::uint64_t from = g.clusterOffset(cluster_) + used_;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, remaining_));
    std::size_t n = std::min<std::size_t>(want, g.clusterBytes() - used_);
    used_ += static_cast<std::uint32_t>(n);
    // Clusters that follow each other on the medium are read in one go.
    while (n < want && used_ == g.clusterBytes() && fat.next(cluster_) == cluster_ + 1) {
      visited_.visit(cluster_ + 1);
      ++cluster_;
      std::size_t more = std::min<std::size_t>(want - n, g.clusterBytes());
      n += more;
      used_ = static_cast<std::uint32_t>(more);
    }
    volume_->medium_.read(from, buffer + done, n);
    done += n;
    remaining_ -= static_cast<std::uint32_t>(n);
  }
  return done;
}

}  // namespace dos::fat
