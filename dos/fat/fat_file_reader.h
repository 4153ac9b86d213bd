#pragma once
// A file of a FAT volume read as a stream, bounded by its size and checked
// link by link along its cluster chain: a chain that loops, ends before the
// size or leaves the FAT is DosError 57, never a read outside the volume.
#include <cstddef>
#include <cstdint>

#include "fat_entry.h"
#include "fat_table.h"

namespace dos::fat {

class Volume;

class FileReader {
 public:
  // Up to `size` bytes into the buffer; 0 at the end of the file.
  std::size_t read(char* buffer, std::size_t size);
  const Entry& entry() const { return entry_; }

 private:
  friend class Volume;
  FileReader(const Volume& volume, Entry entry, std::uint32_t firstCluster);
  void step();

  const Volume* volume_;
  Entry entry_;
  std::uint32_t cluster_;
  std::uint32_t used_ = 0;  // bytes of the current cluster already read
  std::uint32_t remaining_;
  VisitedClusters visited_;
};

}  // namespace dos::fat
