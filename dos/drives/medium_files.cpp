/*
 * Reads and writes the files of a FAT medium through one shared MediumState. A call that reaches
 * the engine takes the state's lock first, turns the host name into an 8.3 name, then works on the
 * cached read view or on the one open transaction. Staged files gather their data in that
 * transaction; the folder writer's commit places them under their names, commits, and discards the
 * read view so that the next look sees the result. A failed commit raises the generation, which
 * cuts off what was staged before it.
 */
#include "medium_files.h"

#include <cerrno>
#include <ctime>
#include <functional>

#include "dos_host_errors.h"
#include "fat_time.h"

namespace dos {

namespace {

// A file of a FAT medium read from the view of it that it was opened in,
// front to back; a read further back starts the chain again.
class MediumReadFile : public ReadFile {
 public:
  MediumReadFile(std::shared_ptr<MediumState> state, std::shared_ptr<const fat::Volume> volume,
                 fat::FolderPath folder, const fat::Entry& entry, fat::FileReader reader)
      : state_(std::move(state)), volume_(std::move(volume)), folder_(std::move(folder)), name_(entry.name),
        facts_(factsOf(*volume_, entry)), reader_(std::move(reader)) {}

  const FileFacts& facts() const override { return facts_; }

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::lock_guard<std::mutex> lock(state_->lock);
    // The reader only goes forward, so an offset behind position_ needs a new reader that starts
    // at byte 0.
    if (offset < position_) {
      reader_.emplace(volume_->openFile(folder_, name_));
      position_ = 0;
    }
    char skipped[4096];
    // Going forward means reading and discarding: from 0 to offset 10000 takes reads of 4096, 4096
    // and 1808 bytes.
    while (position_ < offset) {
      std::size_t n = reader_->read(skipped, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof skipped, offset - position_)));
      // The file ends before the offset. position_ stays at that end, so a later read further
      // front still reopens the file correctly.
      if (n == 0) return 0;
      position_ += n;
    }
    std::size_t n = reader_->read(buffer, size);
    position_ += n;
    return n;
  }

 private:
  std::shared_ptr<MediumState> state_;
  std::shared_ptr<const fat::Volume> volume_;  // kept while its reader is
  fat::FolderPath folder_;
  DosName name_;
  FileFacts facts_;
  std::optional<fat::FileReader> reader_;
  std::uint64_t position_ = 0;
};

// New content for a name, in clusters the transaction holds for it until
// the writer's commit names it; dropped, it gives them back.
class MediumStagedFile : public StagedFile {
 public:
  // stage() has already opened the transaction by now, so generation_ names the one that will hold
  // this file's clusters.
  MediumStagedFile(std::shared_ptr<MediumState> state, std::shared_ptr<MediumWriting> writing, DosName name)
      : state_(std::move(state)), writing_(std::move(writing)), generation_(writing_->generation),
        name_(std::move(name)) {}
  // Takes the lock itself, so it must not run while the caller holds it: the mutex is not
  // recursive. Without current(), a file outliving a failed commit would open the medium anew just
  // to drop data of a transaction that is gone.
  ~MediumStagedFile() override {
    std::lock_guard<std::mutex> lock(state_->lock);
    if (current()) writing_->transaction(state_->path).drop(data_);
  }

  void write(const char* data, std::size_t size) override {
    std::lock_guard<std::mutex> lock(state_->lock);
    transaction().append(data_, data, size);
  }

  void finish(const FileFacts* timesOf) override {
    std::lock_guard<std::mutex> lock(state_->lock);
    transaction().flush(data_);
    // Fixed here and stored by placeIn(): the source's time for a copy, the present time when
    // timesOf is null.
    modified_ = fat::dosTimestamp(timesOf ? timesOf->modified.tv_sec : std::time(nullptr));
  }

  // Called by the writer's commit, with the lock held.
  void placeIn(const fat::FolderPath& folder) { transaction().place(folder, name_, data_, modified_); }

 private:
  // open() alone is not enough. A file staged at generation 0 is stale after a reset to 1, even
  // once a later write has opened a new transaction.
  bool current() const { return writing_->open() && writing_->generation == generation_; }
  fat::Transaction& transaction() {
    if (!current()) throw DosError(dos_error::deviceIoError, "staged before a failed commit");
    return writing_->transaction(state_->path);
  }

  std::shared_ptr<MediumState> state_;
  std::shared_ptr<MediumWriting> writing_;
  std::uint64_t generation_;
  DosName name_;
  fat::Transaction::StagedData data_;
  fat::Timestamp modified_;
};

}  // namespace

// The members are set only when both objects exist: if either constructor throws, open() stays
// false and the next call tries again. Moving the unique_ptr leaves the Volume at its address, so
// the transaction's reference to it holds.
fat::Transaction& MediumWriting::transaction(const std::filesystem::path& medium) {
  if (!transaction_) {
    fat::OpenOptions options;
    options.writable = true;
    auto volume = std::make_unique<fat::Volume>(medium, options);
    transaction_ = std::make_unique<fat::Transaction>(*volume);
    volume_ = std::move(volume);
  }
  return *transaction_;
}

// The transaction goes first because it was built on the volume.
void MediumWriting::reset() {
  transaction_.reset();
  volume_.reset();
  ++generation;
}

std::shared_ptr<const fat::Volume> MediumState::reading() {
  if (!reading_) reading_ = std::make_shared<const fat::Volume>(path);
  return reading_;
}

// Gives up only this reference; folder readers and open files hold their own and keep the old view
// until they go.
void MediumState::lookAgain() { reading_.reset(); }

// Held weakly: writers and staged files own it together, and when the last of them goes, the
// writable volume closes. A stale staged file keeps its object alive, so its generation is never
// compared with that of a newer object.
std::shared_ptr<MediumWriting> MediumState::writing() {
  std::shared_ptr<MediumWriting> writing = writing_.lock();
  if (!writing) {
    writing = std::make_shared<MediumWriting>();
    writing_ = writing;
  }
  return writing;
}

// A part that is no 8.3 name cannot be on the medium, hence "path not found" rather than a bad
// name.
fat::FolderPath fatFolder(const FolderPath& folder) {
  fat::FolderPath path;
  for (const std::string& part : folder) {
    std::optional<DosName> name = fatName(part);
    if (!name) throw DosError(dos_error::pathNotFound);
    path.push_back(*name);
  }
  return path;
}

std::optional<DosName> fatName(const std::string& name) { return parseDosName(name); }

std::string hostNameOf(const DosName& name) { return dosNameText(name); }

FileFacts factsOf(const fat::Volume& volume, const fat::Entry& entry) {
  FileFacts facts;
  std::uint64_t cluster = volume.geometry().clusterBytes();
  facts.size = entry.size;
  // Rounds up to whole clusters: with clusters of 2048 bytes, size 1 gives 2048, 2049 gives 4096
  // and 0 stays 0.
  facts.allocated = (facts.size + cluster - 1) / cluster * cluster;
  facts.permissions = 0666;  // as DOS, a copy does not take the read-only attribute along
  facts.modified = timespec{fat::hostTime(entry.modified), 0};
  facts.accessed = facts.modified;
  // Apart from host files' devices by the top bit.
  std::uint64_t medium = std::hash<std::string>{}(volume.medium().path().string()) | (std::uint64_t{1} << 63);
  facts.identity = {medium, entry.place};
  return facts;
}

// Looks in the view this folder was opened with, not in the state's current one, so its files all
// come from the same look at the medium.
std::unique_ptr<ReadFile> MediumFolderReader::openFile(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::optional<DosName> dosName = fatName(name);
  std::optional<fat::Entry> entry = dosName ? volume_->find(folder_, *dosName) : std::nullopt;
  if (!entry || entry->isFolder() || !entry->isListed()) throw DosError(dos_error::fileNotFound);
  return std::make_unique<MediumReadFile>(state_, volume_, folder_, *entry, volume_->openFile(folder_, *dosName));
}

// Checks the name and whether it may be written before any data is staged. The mode and the last
// flag are not used here.
std::unique_ptr<StagedFile> MediumFolderWriter::stage(const std::string& name, mode_t, bool) {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::optional<DosName> dosName = fatName(name);
  if (!dosName) throw DosError(dos_error::badFileName);
  transaction().checkWritable(folder_, *dosName);
  return std::make_unique<MediumStagedFile>(state_, writing_, *dosName);
}

// Places the files in order and stops at the first that fails. With three files and an error at
// the second, the first is still committed, done is 1 and dosError is the second's.
CommitResult MediumFolderWriter::commit(std::vector<std::unique_ptr<StagedFile>>& files) {
  CommitResult result;
  {
    std::lock_guard<std::mutex> lock(state_->lock);
    std::size_t placed = 0;
    try {
      for (auto& file : files) {
        // The cast relies on the files coming from this class's stage().
        static_cast<MediumStagedFile&>(*file).placeIn(folder_);
        ++placed;
      }
    } catch (const DosError& error) {
      result.dosError = error.number();  // the files before it still go in
    }
    try {
      // With no transaction open there is nothing to commit, and asking for one would open the
      // medium for writing.
      if (writing_->open()) transaction().commit();
      result.done = placed;
    } catch (const DosError& error) {
      // A failed commit counts no file as done, and its error takes the place of one from placing.
      result = CommitResult{0, error.number(), 0};
      writing_->reset();
    }
    state_->lookAgain();
  }
  files.clear();  // drops the rest, which takes the lock
  return result;
}

// Looks through the writable volume while a transaction is open, else through the read view, which
// `reading` keeps alive for the reference. A DosError gives the same empty answer as a missing
// name or a folder.
std::optional<FileFacts> MediumFolderWriter::facts(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::optional<DosName> dosName = fatName(name);
  if (!dosName) return std::nullopt;
  try {
    std::shared_ptr<const fat::Volume> reading;
    if (!writing_->open()) reading = state_->reading();
    const fat::Volume& volume = reading ? *reading : writing_->volume();
    std::optional<fat::Entry> entry = volume.find(folder_, *dosName);
    if (!entry || entry->isFolder()) return std::nullopt;
    return factsOf(volume, *entry);
  } catch (const DosError&) {
    return std::nullopt;
  }
}

// Works in the transaction without committing it; that is left to a later commit().
void MediumFolderWriter::remove(const std::string& name) {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::optional<DosName> dosName = fatName(name);
  if (!dosName) throw DosError(dos_error::fileNotFound);
  transaction().empty(folder_, *dosName);
}

// Although const, this may open the medium for writing, as the check is the transaction's.
void MediumFolderWriter::checkReplaceable(const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->lock);
  std::optional<DosName> dosName = fatName(name);
  if (!dosName) throw DosError(dos_error::badFileName);
  transaction().checkWritable(folder_, *dosName);
}

// Staged clusters are held in the transaction, so it is asked while open; the read view does not
// know of them.
std::uint64_t MediumFolderWriter::freeBytes() const {
  std::lock_guard<std::mutex> lock(state_->lock);
  return writing_->open() ? transaction().freeBytes() : state_->reading()->freeBytes();
}

}  // namespace dos
