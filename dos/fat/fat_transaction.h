#pragma once
// Changes to a FAT volume, made in memory and on free clusters, and put on
// the medium by one commit: every file of a COPY, a new folder.
//
// What a commit guarantees:
// - An image file (WriteMode::journaled) is changed in place and keeps its
//   inode, so a program that has it open sees the change. Everything goes
//   into a journal beside the image first (fat_journal.h): new data as it
//   is written into free clusters (or, when there is much of it, flushed
//   there before the journal is written), and every sector an entry may reach
//   (the FATs, folders, FSInfo, the clusters of a file replaced in its own
//   room) at the commit, which flushes the journal, then writes those
//   sectors into the image, flushes it and removes the journal. After any
//   failure, a full host disk or a kill at any moment the image as we open
//   it next (which finishes or drops the journal) is the old one or the
//   whole new one, and its file system is consistent. The host needs room
//   for the new data and the journal, not a second image.
// - A block device (WriteMode::inPlace, also an image with hard links or in
//   a folder where no journal can be made): ordered writes, each step
//   flushed before the next: file data into free clusters; new folder
//   clusters as zeros; the FAT copies with the new chains but the old ones
//   still in place; the new folders' entries; the links that grow a folder
//   into its new cluster; the entries that make the new files and folders
//   visible; last the FAT copies that free the replaced chains. A crash leaves every file old or new, no cross-linked cluster
//   and no half-made entry; at worst clusters that no entry uses (which
//   fsck.fat reclaims) or FAT copies that differ. A replacement that fits
//   only in place of its own old copy first commits the old one's removal,
//   so that one file can be lost by a crash, no other.
// - WriteMode::replaceImage, on request: the changed image is written
//   beside the old one (a reflink clone where the host file system has
//   them, else a copy of all but the free clusters) and renamed over it.
//
// A transaction that is destroyed without a commit changes nothing that
// any entry reaches. After a failed commit, open the volume anew.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fat_entry.h"
#include "fat_folder.h"
#include "fat_journal.h"
#include "fat_sectors.h"
#include "fat_table.h"
#include "fat_volume.h"
#include "image_replacement.h"

namespace dos::fat {

class Transaction {
 public:
  // Fills up to `size` bytes; returns how many, 0 at the end.
  using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

  // 70 when the volume was not opened for writing.
  explicit Transaction(Volume& volume);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Creates or replaces the file with `size` bytes from the source (fewer
  // if it ends early). The whole file or nothing: a failure leaves the
  // transaction as it was. There must be room for the new file, counting
  // the old one's clusters as free: else 61, and nothing changes. A
  // read-only, hidden or system file or a folder of that name: 75.
  void writeFile(const FolderPath& folder, const DosName& name, std::uint64_t size, const Source& source,
                 Timestamp modified);
  void writeFile(const FolderPath& folder, const DosName& name, std::string_view content, Timestamp modified);
  // MD: a folder with its "." and ".." entries. 75 when the name is taken.
  void makeFolder(const FolderPath& folder, const DosName& name, Timestamp modified);

  // A file's data written before it has a name, as COPY writes each file
  // whole before it names them all: into clusters that stay free on the
  // medium, held for it, until place() gives them to a name. Data that is
  // dropped gives its clusters back; data still held across a commit stays
  // held.
  struct StagedData {
    std::vector<std::uint32_t> clusters;  // written, in order
    std::vector<char> pending;            // the tail not written yet
    std::uint64_t size = 0;               // written and pending
  };
  // 61 when the clusters for them are not free: the bytes taken before stay.
  void append(StagedData& data, const char* bytes, std::size_t size);
  // Writes what is pending, so that it waits in no buffer. 61 as append.
  void flush(StagedData& data);
  void drop(StagedData& data) noexcept;
  // Whether the name may take new content: 64 for an invalid one, 75 for a
  // read-only, hidden or system file or a folder of that name.
  void checkWritable(const FolderPath& folder, const DosName& name);
  // Names the data, replacing a file of that name whole, or nothing: as
  // writeFile, but the room is taken already (61 only when the folder must
  // grow and cannot). The data is gone from `data` afterwards.
  void place(const FolderPath& folder, const DosName& name, StagedData& data, Timestamp modified);
  // Frees the clusters of a file to make room for its new content, keeping
  // its entry (and long name) as an empty file. In place this is committed
  // at once; in a replaced image it goes with the next commit.
  void empty(const FolderPath& folder, const DosName& name);

  // What the transaction may still take: free clusters not held for data.
  std::uint64_t freeBytes() const;
  WriteMode writeMode() const { return mode_; }
  // Puts every change on the medium, then reopens the volume on it.
  void commit();

 private:
  void usable() const;
  void prepareTarget();
  ImageReplacement::Ranges partsInUse() const;
  std::uint32_t clustersFor(std::uint64_t bytes) const;
  bool allocatable(std::uint32_t cluster) const;
  std::uint32_t search(std::uint32_t count, const std::function<void(std::uint32_t)>& take) const;
  std::vector<std::uint32_t> pick(std::uint32_t count);
  std::uint32_t allocatableUpTo(std::uint32_t enough) const;
  std::uint32_t searchHint();
  void hold(const std::vector<std::uint32_t>& clusters);
  void release(const std::vector<std::uint32_t>& clusters);
  void link(const std::vector<std::uint32_t>& clusters);
  // Where a file of that name goes: its folder, the file there now, the
  // slot for the entry. 75 when the name may not take new content.
  struct Target {
    DosName stored;
    Folder folder;
    std::optional<Folder::Found> existing;
    std::optional<std::size_t> slot;  // none: the folder must grow
    std::vector<std::uint32_t> old;   // the clusters of the file there now
  };
  Target targetFor(const FolderPath& path, const DosName& stored);
  void emptyOld(Target& target);
  void nameFile(Target& target, const std::vector<std::uint32_t>& clusters, std::uint32_t folderCluster,
                std::uint64_t size, Timestamp modified);
  void writeStaged(StagedData& data);
  void writeClusters(const std::uint32_t* clusters, std::size_t count, const char* data);
  void freeChain(const std::vector<std::uint32_t>& clusters);
  std::size_t growFolder(Folder& folder, std::uint32_t cluster);
  std::uint64_t writeData(const std::vector<std::uint32_t>& clusters, std::uint64_t size, const Source& source);
  void writeAt(std::uint64_t offset, const void* data, std::size_t size);
  void writeChangedFat(const FatTable& from, const FatTable& to);
  std::optional<std::uint64_t> fsInfo();
  void updateFsInfo();
  void commitImage();
  void commitJournaled();
  void commitInPlace();
  bool reachable(std::uint64_t offset, std::size_t size) const;
  void stash(std::uint64_t offset, const void* data, std::size_t size);
  JournalRecords overwritesOfStash() const;

  Volume& volume_;
  const Geometry& geometry_;
  WriteMode mode_;
  std::unique_ptr<ImageReplacement> image_;
  std::unique_ptr<JournalFile> journal_;
  // Journaled: what goes where an entry may reach, by sector, held until
  // the commit has journaled it.
  std::map<std::uint64_t, std::vector<std::uint8_t>> stashed_;
  bool targetReady_ = false;
  // The FAT as the medium has it: the volume's.
  const FatTable& onMedium() const { return *volume_.fat_; }
  FatTable fat_;       // the FAT with this transaction's changes
  SectorCache sectors_;
  std::vector<std::uint32_t> newFolderClusters_;
  std::vector<char> buffer_;  // for the files' data, kept from file to file
  std::vector<bool> held_;    // clusters holding staged data
  std::uint32_t cursor_ = 2;      // where the search for free clusters begins
  std::uint32_t lastPicked_ = 0;  // the last cluster taken, FAT32's hint for the next search
  bool changed_ = false;
  bool broken_ = false;
};

}  // namespace dos::fat
