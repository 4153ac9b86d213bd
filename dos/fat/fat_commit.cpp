// The three ways a transaction reaches the medium: in place behind a
// journal, ordered writes in place, or a whole new image (see
// fat_transaction.h for what each guarantees).

#include <cstring>
#include <set>

#include "fat_layout.h"
#include "fat_error.h"
#include "fat_transaction.h"

namespace dos::fat {

// The sectors of the FAT that differ, into every copy of the FAT, the
// first copy first: only the pages either table changed are compared.
// Copies that differ on the medium get every sector in which they differ
// from `to`: after the commit they are all one.
void Transaction::writeChangedFat(const FatTable& from, const FatTable& to) {
  const std::uint32_t bytes = geometry_.bytesPerSector;
  auto changedFrom = [&](const std::vector<std::uint8_t>& base) {
    std::vector<std::uint32_t> changed;
    for (std::uint32_t s = 0; s < geometry_.sectorsPerFat; ++s)
      if (std::memcmp(to.sector(s), base.data() + std::uint64_t{s} * bytes, bytes) != 0) changed.push_back(s);
    return changed;
  };
  volume_.keepDifferingCopies();
  std::vector<std::vector<std::uint8_t>>& copies = volume_.differingCopies_;
  const std::vector<std::uint32_t> changed = copies.empty() ? to.sectorsDifferingFrom(from) : std::vector<std::uint32_t>{};
  for (std::uint32_t copy = 0; copy < geometry_.fatCount; ++copy)
    for (std::uint32_t s : copies.empty() ? changed : changedFrom(copies[copy]))
      writeAt(geometry_.fatOffset(copy) + std::uint64_t{s} * bytes, to.sector(s), bytes);
  if (!copies.empty()) volume_.copiesDiffer_ = false;  // all one now
  copies.clear();
}

// FAT32's FSInfo sector, when it is the one it claims to be: its offset,
// else none. Layout: the FSI_* fields of fat_layout.h (Microsoft's FAT32
// file system document, fatgen103, "FAT32 FSInfo Sector Structure").
std::optional<std::uint64_t> Transaction::fsInfo() {
  if (geometry_.type != FatType::fat32 || geometry_.fsInfoSector == 0) return std::nullopt;
  std::uint64_t offset = std::uint64_t{geometry_.fsInfoSector} * geometry_.bytesPerSector;
  const std::uint8_t* sector = sectors_.read(offset);
  if (get(sector, FSI_LeadSig) != fsInfoLeadSignature || get(sector, FSI_StrucSig) != fsInfoStructSignature)
    return std::nullopt;
  return offset;
}

// Where FSInfo says the search for free clusters may begin. Only a hint:
// the search goes round the whole FAT whatever it says.
std::uint32_t Transaction::searchHint() {
  std::optional<std::uint64_t> offset = fsInfo();
  if (!offset) return 2;
  std::uint32_t hint = get(sectors_.read(*offset), FSI_Nxt_Free);
  return hint >= 2 && hint <= geometry_.lastCluster() ? hint : 2;
}

// A known free count moves by what this commit frees and takes (an unknown
// one, 0xFFFFFFFF, stays unknown: knowing it would cost a count of the whole
// FAT); the hint becomes the last cluster taken, as other systems keep it.
void Transaction::updateFsInfo() {
  std::optional<std::uint64_t> offset = fsInfo();
  if (!offset) return;
  std::uint8_t* changed = sectors_.change(*offset);
  std::uint32_t stored = get(changed, FSI_Free_Count);
  if (stored <= geometry_.clusterCount) {
    std::int64_t count = std::int64_t{stored} + fat_.freedSinceRead() - onMedium().freedSinceRead();
    put(changed, FSI_Free_Count, count >= 0 && count <= geometry_.clusterCount ? static_cast<std::uint32_t>(count)
                                                                                 : 0xFFFFFFFF);
  }
  if (lastPicked_ != 0) put(changed, FSI_Nxt_Free, lastPicked_);
  writeAt(*offset, changed, geometry_.bytesPerSector);
}

void Transaction::commit() {
  usable();
  if (!changed_) return;
  // Another writer that came since the first change: nothing reachable is
  // written yet, and the transaction may be committed once it has gone.
  volume_.medium_.refuseOtherWriters();
  broken_ = true;  // until it is through
  bool replaced = image_ != nullptr;
  if (replaced)
    commitImage();
  else if (journal_)
    commitJournaled();
  else
    commitInPlace();
  image_.reset();
  journal_.reset();
  // Written in place, the medium's FAT is now this one.
  if (!replaced) *volume_.fat_ = fat_;
  volume_.reopen(replaced);
  broken_ = false;
  changed_ = false;
  targetReady_ = false;
  mode_ = volume_.writeMode();
  if (replaced) fat_ = *volume_.fat_;
  sectors_ = SectorCache(volume_.medium_, geometry_.bytesPerSector);
  newFolderClusters_.clear();
}

void Transaction::commitImage() {
  writeChangedFat(onMedium(), fat_);
  for (const auto& [offset, sector] : sectors_.sectors())
    if (sector.changed) writeAt(offset, sector.bytes.data(), sector.bytes.size());
  updateFsInfo();
  image_->commit();
}

// What the stash overwrites, as runs of sectors with what the medium
// holds there now.
JournalRecords Transaction::overwritesOfStash() const {
  JournalRecords records;
  for (const auto& [offset, bytes] : stashed_) {
    if (records.empty() || records.back().offset + records.back().after.size() != offset)
      records.push_back(JournalRecord{offset, {}, {}, false});
    records.back().after.insert(records.back().after.end(), bytes.begin(), bytes.end());
  }
  for (JournalRecord& record : records) {
    record.before.resize(record.after.size());
    volume_.medium_.read(record.offset, record.before.data(), record.before.size());
  }
  return records;
}

void Transaction::commitJournaled() {
  writeChangedFat(onMedium(), fat_);
  for (const auto& [offset, sector] : sectors_.sectors())
    if (sector.changed) writeAt(offset, sector.bytes.data(), sector.bytes.size());
  updateFsInfo();
  Medium& medium = volume_.medium_;
  JournalRecords overwrites = overwritesOfStash();
  // The host's room for the sectors to be overwritten (holes in a sparse
  // image) is taken before the journal says they are to be.
  for (const JournalRecord& record : overwrites) medium.reserve(record.offset, record.after.size());
  // Two flushes before the first overwrite: the new data (where the journal
  // does not hold it) in the image, and the journal, written under its own
  // name and flushed once. Their order does not matter: until an overwrite
  // the new data lies in clusters the old image has free and no entry
  // reaches, and a journal whose end and hash are not whole is no journal
  // (the next open removes it), so a crash before both are durable leaves
  // the old image. Flushing both at once (a thread each) measured no faster.
  if (!journal_->holdsAllData()) medium.sync();
  journal_->commit(overwrites);
  for (const JournalRecord& record : overwrites) medium.write(record.offset, record.after.data(), record.after.size());
  // The overwrites are durable before the journal goes; its removal needs
  // no flush of the folder. A journal that a power loss brings back finds
  // its new bytes in every sector it covers, and writing them again changes
  // nothing. It cannot come back after a later journaled commit, whose own
  // journal took the name durably before that commit overwrote anything;
  // after any other change to a sector it covers (a commit in order, another
  // program) it finds bytes that are neither its old nor its new ones and is
  // dropped as stale.
  medium.sync();
  medium.beforeWrite();
  removeJournal(medium.path());
  stashed_.clear();
}

void Transaction::commitInPlace() {
  std::set<std::uint64_t> newFolderOffsets;
  std::vector<char> zeros(geometry_.clusterBytes(), 0);
  for (std::uint32_t c : newFolderClusters_) {
    writeAt(geometry_.clusterOffset(c), zeros.data(), zeros.size());
    for (std::uint32_t s = 0; s < geometry_.sectorsPerCluster; ++s)
      newFolderOffsets.insert(geometry_.clusterOffset(c) + std::uint64_t{s} * geometry_.bytesPerSector);
  }
  volume_.medium_.sync();  // the files' data and the empty new folder clusters

  // The chains of clusters the medium has free, the old ones still in
  // place: a crash here leaves clusters no entry uses, never one that two
  // entries use.
  const std::vector<std::uint32_t> changed = fat_.clustersDifferingFrom(onMedium());
  FatTable allocated = onMedium();
  for (std::uint32_t c : changed)
    if (onMedium().isFree(c) && !fat_.isFree(c)) allocated.set(c, fat_.get(c));
  writeChangedFat(onMedium(), allocated);
  volume_.medium_.sync();

  // The new folders' own sectors while nothing reaches them; then the
  // links that grow a folder into its new cluster, which is whole by then
  // (were a link written before the end mark of the cluster it leads to,
  // the folder's chain would run into a free cluster and the folder, with
  // every file in it, be unreadable); then the entries that make the new
  // files and folders visible. Each entry lies within one sector.
  std::uint64_t fsInfo = std::uint64_t{geometry_.fsInfoSector} * geometry_.bytesPerSector;
  auto writeEntries = [&](bool inNewFolders) {
    for (const auto& [offset, sector] : sectors_.sectors())
      if (sector.changed && newFolderOffsets.count(offset) == inNewFolders && (fsInfo == 0 || offset != fsInfo))
        writeAt(offset, sector.bytes.data(), sector.bytes.size());
    volume_.medium_.sync();
  };
  writeEntries(true);
  FatTable linked = allocated;
  for (std::uint32_t c : changed)
    if (!onMedium().isFree(c) && !fat_.isFree(c)) linked.set(c, fat_.get(c));
  if (!linked.sectorsDifferingFrom(allocated).empty()) {
    writeChangedFat(allocated, linked);
    volume_.medium_.sync();
  }
  writeEntries(false);

  // Last the replaced chains are freed.
  writeChangedFat(linked, fat_);
  updateFsInfo();
  volume_.medium_.sync();

  *volume_.fat_ = fat_;
  sectors_.settle();
  newFolderClusters_.clear();
}

}  // namespace dos::fat
