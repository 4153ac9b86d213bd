#pragma once
// The files and folders of a MediumVolume: what its readers and writers
// share, the engine's Volume and Transaction behind them, and the lock
// that lets one call at a time reach the engine.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "fat_file_reader.h"
#include "fat_transaction.h"
#include "fat_volume.h"
#include "volume.h"

namespace dos {

// The one writable engine volume of a medium and its transaction, shared by
// every folder open for writing on it and the files staged there: the
// medium's write lock admits one. Opened at the first write, so that a
// write-protected medium is told where DOS tells it, at the write.
struct MediumWriting {
  fat::Transaction& transaction(const std::filesystem::path& medium);
  // After a failed commit: the next write opens the medium anew, and what
  // was staged before is gone.
  void reset();
  bool open() const { return transaction_ != nullptr; }
  const fat::Volume& volume() const { return *volume_; }
  std::uint64_t generation = 0;

 private:
  std::unique_ptr<fat::Volume> volume_;
  std::unique_ptr<fat::Transaction> transaction_;
};

struct MediumState {
  explicit MediumState(std::filesystem::path medium) : path(std::move(medium)) {}

  // The medium for reading, as it was at the last check, or as the last
  // commit left it. Call with the lock held.
  std::shared_ptr<const fat::Volume> reading();
  void lookAgain();  // the next reading() opens the medium anew
  std::shared_ptr<MediumWriting> writing();

  const std::filesystem::path path;
  std::mutex lock;

 private:
  std::shared_ptr<const fat::Volume> reading_;
  std::weak_ptr<MediumWriting> writing_;
};

// The engine's names: a host name of the volume is the 8.3 name itself.
fat::FolderPath fatFolder(const FolderPath& folder);
std::optional<DosName> fatName(const std::string& name);
std::string hostNameOf(const DosName& name);

// Facts of a file entry; its identity is the medium and the entry's place.
FileFacts factsOf(const fat::Volume& volume, const fat::Entry& entry);

class MediumFolderReader : public FolderReader {
 public:
  MediumFolderReader(std::shared_ptr<MediumState> state, std::shared_ptr<const fat::Volume> volume,
                     fat::FolderPath folder)
      : state_(std::move(state)), volume_(std::move(volume)), folder_(std::move(folder)) {}
  std::unique_ptr<ReadFile> openFile(const std::string& name) const override;

 private:
  std::shared_ptr<MediumState> state_;
  std::shared_ptr<const fat::Volume> volume_;
  fat::FolderPath folder_;
};

class MediumFolderWriter : public FolderWriter {
 public:
  MediumFolderWriter(std::shared_ptr<MediumState> state, fat::FolderPath folder)
      : state_(std::move(state)), writing_(state_->writing()), folder_(std::move(folder)) {}

  std::unique_ptr<StagedFile> stage(const std::string& name, mode_t permissions, bool nameMayExist) override;
  CommitResult commit(std::vector<std::unique_ptr<StagedFile>>& files) override;
  std::optional<FileFacts> facts(const std::string& name) const override;
  void remove(const std::string& name) override;
  void checkReplaceable(const std::string& name) const override;
  std::uint64_t freeBytes() const override;
  bool oneAtATime() const override { return true; }

 private:
  // Our own view for reading goes first: a descriptor of ours left open
  // would hide from the kernel whether another program has the medium open.
  fat::Transaction& transaction() const {
    if (!writing_->open()) state_->lookAgain();
    return writing_->transaction(state_->path);
  }

  std::shared_ptr<MediumState> state_;
  std::shared_ptr<MediumWriting> writing_;
  fat::FolderPath folder_;
};

}  // namespace dos
