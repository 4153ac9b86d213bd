#pragma once
// FAT images of any size and fill for the benchmarks, without the disk
// use: mkfs.fat makes the image sparse, and the fill is files whose
// cluster chains and entries are written straight into the FAT and the
// root folder while their data stays holes (zeros to every reader). A
// fresh copy of such an image copies its data extents only.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fat_dir_entry.h"
#include "fat_geometry.h"
#include "fat_layout.h"
#include "fat_table.h"
#include "file_content_copy.h"
#include "unique_fd.h"

namespace bench {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

inline void readAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  if (::pread(fd, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) fail("read image");
}
inline void writeAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
  if (::pwrite(fd, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) fail("write image");
}

// Marks `fraction` of the image's clusters in use by files FILL0.DAT,
// FILL1.DAT, ... in the root folder (none larger than 2 GiB), their data
// left as holes; the FSInfo free count becomes unknown.
inline void fillSparsely(const std::filesystem::path& image, double fraction) {
  using namespace dos::fat;
  dos::UniqueFd fd(::open(image.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid()) fail("open " + image.string());
  std::vector<std::uint8_t> boot(512);
  readAt(fd.get(), 0, boot.data(), boot.size());
  std::optional<Geometry> g = readGeometry(boot, std::filesystem::file_size(image));
  if (!g) fail("not a FAT image: " + image.string());
  std::vector<std::uint8_t> bytes(g->fatBytes());
  readAt(fd.get(), g->fatOffset(0), bytes.data(), bytes.size());
  FatTable fat(*g, bytes);
  std::uint64_t wanted = static_cast<std::uint64_t>(fraction * g->clusterCount);
  const std::uint64_t perFile = (std::uint64_t{2} << 30) / g->clusterBytes();
  std::uint64_t rootAt = g->type == FatType::fat32 ? g->clusterOffset(g->rootCluster) : g->rootOffset();
  std::uint32_t cluster = 2;
  for (int file = 0; wanted > 0; ++file) {
    std::uint64_t count = std::min(wanted, perFile);
    wanted -= count;
    std::vector<std::uint32_t> chain;
    for (; chain.size() < count && cluster <= g->lastCluster(); ++cluster)
      if (fat.isFree(cluster)) chain.push_back(cluster);
    for (std::size_t i = 0; i < chain.size(); ++i)
      fat.set(chain[i], i + 1 < chain.size() ? chain[i + 1] : fat.endOfChain());
    std::uint64_t size = std::min<std::uint64_t>(chain.size() * std::uint64_t{g->clusterBytes()}, 0xFFFFFFFF);
    DirEntry entry = makeDirEntry(dos::DosName{"FILL" + std::to_string(file), "DAT"}, attribute::archive,
                                  chain.empty() ? 0 : chain.front(), static_cast<std::uint32_t>(size), {}, g->type);
    writeAt(fd.get(), rootAt + static_cast<std::uint64_t>(file) * DirEntry::size, entry.bytes.data(), DirEntry::size);
  }
  bytes = fat.bytes();
  for (std::uint32_t copy = 0; copy < g->fatCount; ++copy) writeAt(fd.get(), g->fatOffset(copy), bytes.data(), bytes.size());
  if (g->fsInfoSector != 0) {
    std::vector<std::uint8_t> info(g->bytesPerSector);
    std::uint64_t at = std::uint64_t{g->fsInfoSector} * g->bytesPerSector;
    readAt(fd.get(), at, info.data(), info.size());
    put(info.data(), FSI_Free_Count, 0xFFFFFFFF);
    put(info.data(), FSI_Nxt_Free, 0xFFFFFFFF);
    writeAt(fd.get(), at, info.data(), info.size());
  }
}

// A copy of the image that keeps its holes.
inline void copySparse(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::remove(to);
  dos::UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  dos::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!in.valid() || !out.valid()) fail("copy " + from.string());
  std::uint64_t size = std::filesystem::file_size(from);
  dos::DescriptorCopy copy =
      dos::copyDescriptorRangeKeepingHoles(in.get(), out.get(), 0, size, dos::HoleSearchFailure::fails);
  if (copy.error != 0 || ::ftruncate(out.get(), static_cast<off_t>(size)) != 0) fail("copy " + from.string());
}

}  // namespace bench
