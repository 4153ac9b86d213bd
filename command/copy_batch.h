#pragma once
// The target files of one COPY command, all in one folder. Each is written
// in full beside its file under a temporary name; the commit then flushes
// that file system once for the batch, renames every file into place and
// flushes the folder: as durable as an fsync per file, without its cost.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "durable_replace.h"

namespace command {

struct CopyJob {
  std::filesystem::path from;
  std::string name;  // of the target in the batch's folder
  bool targetExists = false;
};

struct CopyResult {
  int error = 0;         // errno of the failure, 0 when copied
  bool reading = false;  // the failure was in opening the source
  bool ontoItself = false;
  std::unique_ptr<dos::ReplacementFile> file;
};

class CopyBatch {
 public:
  // Opens the folder; throws std::system_error.
  explicit CopyBatch(const std::filesystem::path& folder);
  ~CopyBatch();
  CopyBatch(const CopyBatch&) = delete;
  CopyBatch& operator=(const CopyBatch&) = delete;

  // Copies the source into a new temporary file beside its target, with the
  // source's modification time. Safe to call from several threads at once.
  // A failure leaves nothing behind.
  CopyResult copy(const CopyJob& job) const;
  // A copied file, to be put in place by the commit.
  void keep(std::unique_ptr<dos::ReplacementFile> file) { files_.push_back(std::move(file)); }
  // Flushes, renames and flushes the folder. Returns how many files were
  // put in place; on a failure nothing more is renamed, the rest is
  // discarded and its errno is left in `error`.
  std::size_t commit(int& error);

 private:
  int folderFd_;
  std::vector<std::unique_ptr<dos::ReplacementFile>> files_;
};

}  // namespace command
