// A file's data written ahead of its name, and the name given to it later:
// the clusters it takes are held for it, so no other file takes them, and
// no entry reaches them before place().
#include <algorithm>
#include <cstring>

#include "fat_error.h"
#include "fat_folder.h"
#include "fat_transaction.h"

namespace dos::fat {

void Transaction::hold(const std::vector<std::uint32_t>& clusters) {
  for (std::uint32_t c : clusters) held_[c] = true;
}

void Transaction::release(const std::vector<std::uint32_t>& clusters) {
  for (std::uint32_t c : clusters) held_[c] = false;
}

// What is pending into clusters of its own, the last one filled up with zeros.
void Transaction::writeStaged(StagedData& data) {
  std::vector<std::uint32_t> clusters = pick(clustersFor(data.pending.size()));
  hold(clusters);
  data.clusters.insert(data.clusters.end(), clusters.begin(), clusters.end());
  data.pending.resize(clusters.size() * geometry_.clusterBytes(), 0);
  writeClusters(clusters.data(), clusters.size(), data.pending.data());
  data.pending.clear();
}

void Transaction::append(StagedData& data, const char* bytes, std::size_t size) {
  if (size > maxFileSize - data.size) throwTooLargeForFat();
  usable();
  prepareTarget();
  const std::size_t chunk = std::max<std::size_t>(1, (64u << 10) / geometry_.clusterBytes()) * geometry_.clusterBytes();
  while (size > 0) {
    std::size_t n = std::min(size, chunk - data.pending.size());
    data.pending.insert(data.pending.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    data.size += n;
    if (data.pending.size() == chunk) writeStaged(data);
  }
}

void Transaction::flush(StagedData& data) {
  usable();
  if (!data.pending.empty()) writeStaged(data);
}

void Transaction::drop(StagedData& data) noexcept {
  release(data.clusters);
  data = StagedData{};
}

void Transaction::checkWritable(const FolderPath& path, const DosName& name) {
  usable();
  targetFor(path, storedName(name));
}

void Transaction::place(const FolderPath& path, const DosName& name, StagedData& data, Timestamp modified) {
  usable();
  DosName stored = storedName(name);
  prepareTarget();
  Target target = targetFor(path, stored);
  if (!data.pending.empty()) writeStaged(data);
  std::uint32_t folderCluster = target.slot ? 0 : pick(1).front();
  release(data.clusters);
  nameFile(target, data.clusters, folderCluster, data.size, modified);
  data = StagedData{};
}

void Transaction::empty(const FolderPath& path, const DosName& name) {
  usable();
  DosName stored = storedName(name);
  prepareTarget();
  Target target = targetFor(path, stored);
  if (target.existing && !target.old.empty()) emptyOld(target);
}

}  // namespace dos::fat
