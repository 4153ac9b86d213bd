/*
 * Answers a drive's calls from a FAT medium through a MediumState shared with the readers and
 * writers it hands out. Lookups use the state's cached read view, which checkReady() renews.
 * Folder readers keep the view they were given, while folder writers get only the state and open
 * the medium for writing when they first need to.
 */
#include "medium_volume.h"

#include <ctime>

#include "dos_error.h"
#include "fat_time.h"
#include "medium_files.h"

namespace dos {

MediumVolume::MediumVolume(std::filesystem::path medium) : state_(std::make_shared<MediumState>(std::move(medium))) {}

MediumVolume::~MediumVolume() = default;

void MediumVolume::checkReady() const {
  std::lock_guard<std::mutex> lock(state_->lock);
  state_->lookAgain();
  // Opened at once, so that a medium that cannot be read fails this check and not a later call.
  state_->reading();
}

// Lists the folder only to see whether that throws. Just "path not found" means no; other errors
// go on to the caller.
bool MediumVolume::isFolder(const FolderPath& folder) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  try {
    state_->reading()->list(fatFolder(folder));
    return true;
  } catch (const DosError& error) {
    if (error.number() == dos_error::pathNotFound) return false;
    throw;
  }
}

std::vector<DosEntry> MediumVolume::entries(const FolderPath& folder) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::vector<DosEntry> seen;
  for (const fat::Entry& entry : state_->reading()->list(fatFolder(folder)))
    if (!entry.isDotEntry() && !isDeviceName(entry.name))  // the device hides the file
      seen.push_back(DosEntry{hostNameOf(entry.name), entry.name, entry.isFolder(), hostNameOf(entry.name)});
  return seen;
}

std::unique_ptr<FolderReader> MediumVolume::openForReading(const FolderPath& folder) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::shared_ptr<const fat::Volume> volume = state_->reading();
  fat::FolderPath path = fatFolder(folder);
  volume->list(path);  // 76 when there is no such folder
  return std::make_unique<MediumFolderReader>(state_, std::move(volume), std::move(path));
}

// Shares the transaction of a folder writer open at the time, so the commit here covers what that
// one has pending too. With no such writer, `writing` is the sole owner and closes the medium on
// return, before the lock declared above it is released.
void MediumVolume::makeFolder(const FolderPath& parent, const std::string& name) {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::optional<DosName> dosName = fatName(name);
  if (!dosName) throw DosError(dos_error::badFileName);
  std::shared_ptr<MediumWriting> writing = state_->writing();
  if (!writing->open()) state_->lookAgain();  // see MediumFolderWriter::transaction
  fat::Transaction& transaction = writing->transaction(state_->path);
  transaction.makeFolder(fatFolder(parent), *dosName, fat::dosTimestamp(std::time(nullptr)));
  try {
    transaction.commit();
  } catch (const DosError&) {
    // Also makes files staged by an open writer stale, since their transaction is gone.
    writing->reset();
    throw;
  }
  state_->lookAgain();
}

std::unique_ptr<FolderWriter> MediumVolume::openForWriting(const FolderPath& folder) {
  std::lock_guard<std::mutex> lock(state_->lock);
  fat::FolderPath path = fatFolder(folder);
  state_->reading()->list(path);  // 76 when there is no such folder
  return std::make_unique<MediumFolderWriter>(state_, std::move(path));
}

// Free space belongs to the whole medium, so the folder does not matter.
std::uint64_t MediumVolume::freeBytes(const FolderPath&) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  return state_->reading()->freeBytes();
}

}  // namespace dos
