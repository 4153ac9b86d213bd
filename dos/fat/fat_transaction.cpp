#include "fat_transaction.h"

#include <algorithm>
#include <cstring>

#include "fat_check.h"
#include "fat_error.h"
#include "fat_folder.h"

namespace dos::fat {

Transaction::Transaction(Volume& volume)
    : volume_(volume), geometry_(volume.geometry_), mode_(volume.writeMode()),
      fat_(*volume.fat_), sectors_(volume.medium_, volume.geometry_.bytesPerSector),
      held_(std::size_t{volume.geometry_.lastCluster()} + 1) {
  usable();
  // A write never builds on a damaged FAT, nor copies one over a good one
  // (fat_volume.h). The pages the check reads are compared with the other
  // copies as they are read, the media mark's too: where they differ, or
  // the mark is not there, every copy is read and the first sound one
  // taken, as fsck.fat judges them, or the write refused. Where copies
  // differ only in pages this check does not reach, those pages hold no
  // chain: a commit that comes to write one of them makes every copy the
  // first, which is sound then.
  fat_.get(0);
  try {
    checkVolume(geometry_, fat_, sectors_);
  } catch (const DosError&) {
    if (!volume.copiesDiffer_) throw;
  }
  if (volume.copiesDiffer_ || !fat_.holdsMediaMark()) {
    volume.chooseSoundCopy();
    fat_ = *volume.fat_;
  }
  cursor_ = searchHint();
}

Transaction::~Transaction() = default;

void Transaction::usable() const {
  if (!volume_.medium_.writable()) throw DosError(dos_error::permissionDenied, "opened for reading only");
  if (broken_) throw DosError(dos_error::deviceIoError, "transaction failed earlier");
}

// The journal's file (or the image's copy) is made at the first change; a
// folder that refuses it leaves the image to be written in order.
void Transaction::prepareTarget() {
  if (targetReady_) return;
  volume_.medium_.refuseOtherWriters();
  if (mode_ == WriteMode::journaled) {
    ImageReplacement::removeStaleCopies(volume_.medium_);
    journal_ = JournalFile::create(volume_.medium_);
    if (!journal_) mode_ = WriteMode::inPlace;
  } else if (mode_ == WriteMode::replaceImage) {
    ImageReplacement::removeStaleCopies(volume_.medium_);
    image_ = ImageReplacement::beside(volume_.medium_, partsInUse());
    if (!image_) mode_ = WriteMode::inPlace;
  }
  targetReady_ = true;
}

// What a copy of the image must keep: all but the free clusters, whose
// content no entry reaches (a copy then holds only what is in use), and
// the clusters holding staged data.
ImageReplacement::Ranges Transaction::partsInUse() const {
  ImageReplacement::Ranges kept = {{0, geometry_.dataOffset}};
  for (std::uint32_t c = 2; c <= geometry_.lastCluster(); ++c) {
    if (onMedium().isFree(c) && !held_[c]) continue;
    std::uint64_t from = geometry_.clusterOffset(c), to = from + geometry_.clusterBytes();
    if (kept.back().second == from)
      kept.back().second = to;
    else
      kept.emplace_back(from, to);
  }
  kept.emplace_back(geometry_.clusterOffset(geometry_.lastCluster() + 1), volume_.medium_.size());
  return kept;
}

void Transaction::writeFile(const FolderPath& path, const DosName& name, std::string_view content,
                            Timestamp modified) {
  // Counts what earlier calls of the source have handed out; once it reaches the content's size,
  // the source returns 0, the sign of the end.
  std::size_t at = 0;
  writeFile(path, name, content.size(), [&](char* buffer, std::size_t size) {
    std::size_t n = std::min(size, content.size() - at);
    std::memcpy(buffer, content.data() + at, n);
    at += n;
    return n;
  }, modified);
}

Transaction::Target Transaction::targetFor(const FolderPath& path, const DosName& stored) {
  Folder folder = openFolder(geometry_, fat_, sectors_, path);
  std::optional<Folder::Found> existing = folder.find(stored);
  constexpr std::uint8_t untouchable =
      attribute::folder | attribute::readOnly | attribute::hidden | attribute::system;
  if (existing && (existing->entry.attributes & untouchable)) throw DosError(accessDenied, "access denied");
  // An existing entry is rewritten in its own slot. No slot at all is still fine if the folder can
  // grow, which nameFile() does later.
  std::optional<std::size_t> slot = existing ? std::optional(existing->slot) : folder.freeSlot();
  if (!slot && !folder.canGrow()) throw DosError(accessDenied, "folder is full");
  std::vector<std::uint32_t> old;
  // Walking the whole chain here makes a damaged one throw before anything is changed. The limit
  // cannot cut a sound chain short, as it is more than the number of clusters.
  if (existing) old = fat_.chain(existing->raw.firstCluster(geometry_.type), geometry_.lastCluster());
  return Target{stored, std::move(folder), std::move(existing), slot, std::move(old)};
}

// The old copy goes first, its entry left as an empty file: in place that
// is committed before its clusters may be written again.
void Transaction::emptyOld(Target& target) {
  DirEntry emptied = target.existing->raw;
  emptied.setFirstCluster(0, geometry_.type);
  emptied.setFileSize(0);
  target.folder.update(*target.slot, emptied);
  freeChain(target.old);
  target.old.clear();
  changed_ = true;
  if (mode_ == WriteMode::inPlace) {
    commitInPlace();
  }
}

// The entry that makes the clusters the file: the old one keeps its place,
// long name and attributes; the old clusters are freed.
void Transaction::nameFile(Target& target, const std::vector<std::uint32_t>& clusters, std::uint32_t folderCluster,
                           std::uint64_t size, Timestamp modified) {
  freeChain(target.old);
  link(clusters);
  // The folder grows only when it had no free slot, with the cluster the caller picked for it
  // beforehand.
  if (!target.slot) target.slot = growFolder(target.folder, folderCluster);
  // A file without data has no chain, and its entry holds cluster 0.
  std::uint32_t first = clusters.empty() ? 0 : clusters.front();
  if (target.existing) {
    DirEntry entry = target.existing->raw;
    entry.setFirstCluster(first, geometry_.type);
    entry.setFileSize(static_cast<std::uint32_t>(size));
    entry.setModified(modified);
    entry.setAttributes(static_cast<std::uint8_t>(entry.attributes() | attribute::archive));
    target.folder.update(*target.slot, entry);
  } else {
    target.folder.place(*target.slot, makeDirEntry(target.stored, attribute::archive, first,
                                                   static_cast<std::uint32_t>(size), modified, geometry_.type));
  }
  changed_ = true;
}

void Transaction::writeFile(const FolderPath& path, const DosName& name, std::uint64_t size, const Source& source,
                            Timestamp modified) {
  usable();
  DosName stored = storedName(name);
  if (size > maxFileSize) throwTooLargeForFat();
  prepareTarget();
  Target target = targetFor(path, stored);
  std::uint32_t need = clustersFor(size) + (target.slot ? 0 : 1);
  bool reusesOld = false;
  if (std::uint32_t room = allocatableUpTo(need); need > room) {
    // Room only in place of the old copy.
    if (need > room + target.old.size()) throw DosError(dos_error::diskFull);
    emptyOld(target);
    reusesOld = mode_ != WriteMode::inPlace;
  }
  std::vector<std::uint32_t> clusters = pick(need);
  std::uint32_t folderCluster = target.slot ? 0 : clusters.back();
  if (!target.slot) clusters.pop_back();
  std::uint64_t written;
  try {
    written = writeData(clusters, size, source);
  } catch (...) {
    broken_ = broken_ || reusesOld;  // the old copy's clusters are no longer what they were
    throw;
  }
  clusters.resize(clustersFor(written));
  nameFile(target, clusters, folderCluster, written, modified);
}

void Transaction::makeFolder(const FolderPath& path, const DosName& name, Timestamp modified) {
  usable();
  DosName stored = storedName(name);
  prepareTarget();
  Folder parent = openFolder(geometry_, fat_, sectors_, path);
  if (parent.find(stored)) throw DosError(accessDenied, "name is taken");
  std::optional<std::size_t> slot = parent.freeSlot();
  if (!slot && !parent.canGrow()) throw DosError(accessDenied, "folder is full");
  // One cluster holds the new folder; a second one lets a full parent grow. The first is used as
  // front(), the second as back().
  std::vector<std::uint32_t> clusters = pick(slot ? 1 : 2);
  std::uint32_t made = clusters.front();
  link({made});
  newFolderClusters_.push_back(made);
  // The cluster must be zeroed before the dot entries go in: zeros mark the unused slots after
  // them as the end of the folder.
  freshCluster(geometry_, sectors_, made);
  Folder folder(geometry_, fat_, sectors_, made);
  folder.update(0, makeDotEntry(".", made, modified, geometry_.type));
  folder.update(1, makeDotEntry("..", parent.dotDotCluster(), modified, geometry_.type));
  if (!slot) slot = growFolder(parent, clusters.back());
  // The parent's entry comes last, when the folder it points to is complete in memory.
  parent.place(*slot, makeDirEntry(stored, attribute::folder, made, 0, modified, geometry_.type));
  changed_ = true;
}

std::uint64_t Transaction::freeBytes() const {
  return std::uint64_t{allocatableUpTo(geometry_.lastCluster())} * geometry_.clusterBytes();
}

}  // namespace dos::fat
