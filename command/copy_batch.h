#pragma once
// The target files of one COPY command, all in one folder. Each is staged
// in full beside its file; a commit then puts every staged file in place at
// once, as durable as a flush of each but without its cost.
#include <memory>
#include <optional>
#include <vector>

#include "copy_job.h"
#include "dos_error.h"
#include "volume.h"

namespace command {

struct CopyResult {
  int dosError = 0;      // of the failure, 0 when staged
  int hostError = 0;     // the host's errno behind a failure to write, if known
  bool reading = false;  // the failure was on a source's side
  char drive = 'C';      // of the side that failed
  bool ontoItself = false;
  std::optional<dos::FileFacts> source;  // of a plain copy's file
  std::unique_ptr<dos::StagedFile> file;
};

class CopyBatch {
 public:
  CopyBatch(std::unique_ptr<dos::FolderWriter> writer, char drive) : writer_(std::move(writer)), drive_(drive) {}

  // Stages the job's content. Safe to call from several threads at once;
  // a failure leaves nothing behind.
  CopyResult copy(const CopyJob& job) const;
  // A staged file, to be put in place by the commit.
  void keep(std::unique_ptr<dos::StagedFile> file) { files_.push_back(std::move(file)); }
  dos::CommitResult commit() { return writer_->commit(files_); }
  dos::FolderWriter& writer() { return *writer_; }

 private:
  void stagePlain(const CopyJob& job, CopyResult& result) const;
  void stageJoined(const CopyJob& job, CopyResult& result) const;

  std::unique_ptr<dos::FolderWriter> writer_;
  char drive_;
  std::vector<std::unique_ptr<dos::StagedFile>> files_;
};

}  // namespace command
