#pragma once
// The targets of one COPY command, all in one folder: each written in full
// beside its file, then one flush of that file system for the batch, then
// every rename, then one flush of the folder. As durable as an fsync per
// file, without its cost.
#include <filesystem>
#include <memory>
#include <vector>

#include "durable_replace.h"

namespace command {

class CopyBatch {
 public:
  explicit CopyBatch(std::filesystem::path targetFolder) : folder_(std::move(targetFolder)) {}

  // Copies the open source into a new temporary file beside the target and
  // gives it the source's modification time. Throws std::system_error;
  // nothing is left behind then.
  void add(int sourceFd, const std::filesystem::path& target);
  // Flushes, renames and flushes the folder. Returns how many files were
  // put in place; on a failure nothing more is renamed, the rest is
  // discarded and its errno is left in `error`.
  std::size_t commit(int& error);
  std::size_t size() const { return files_.size(); }

 private:
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<console::ReplacementFile>> files_;
};

}  // namespace command
