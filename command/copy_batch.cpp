#include "copy_batch.h"

#include <new>

#include "copy_content.h"
#include "dos_error.h"
#include "dos_host_errors.h"
#include "file_content_copy.h"

namespace command {

namespace {
CopyResult failure(int dosError, bool reading, char drive) {
  CopyResult result;
  result.dosError = dosError;
  result.reading = reading;
  result.drive = drive;
  return result;
}
}  // namespace

void CopyBatch::stagePlain(const CopyJob& job, CopyResult& result) const {
  const CopyPart& part = job.parts.front();
  std::unique_ptr<dos::ReadFile> source;
  try {
    source = openPart(part);
  } catch (const dos::DosError& error) {
    result = failure(error.number(), true, part.drive);
    return;
  }
  const dos::FileFacts& facts = source->facts();
  result.source = facts;
  if (job.targetExists) {
    std::optional<dos::FileFacts> target = writer_->facts(job.target);
    if (target && target->identity == facts.identity) {
      result.ontoItself = true;
      return;
    }
    writer_->checkReplaceable(job.target);
  }
  std::unique_ptr<dos::StagedFile> file = writer_->stage(job.target, facts.permissions, job.targetExists);
  try {
    dos::copyFileContent(*source, *file);
  } catch (const dos::SourceReadFailure& error) {
    result.dosError = error.number();
    result.reading = true;
    result.drive = part.drive;
    return;
  }
  file->finish(&facts);
  result.file = std::move(file);
}

// Joined, or from a device: the new file takes the time of the copy, as DOS
// gives it, and no permission that one of its files, or the file it
// replaces, lacks: the contents of a private file never become readable to
// more users by being joined to another.
void CopyBatch::stageJoined(const CopyJob& job, CopyResult& result) const {
  std::vector<std::unique_ptr<dos::ReadFile>> sources;
  mode_t permissions = 0777;
  bool fromFiles = false;
  for (const CopyPart& part : job.parts) {
    try {
      sources.push_back(openPart(part));
    } catch (const dos::DosError& error) {
      result = failure(error.number(), true, part.drive);
      return;
    }
    if (sources.back()) permissions &= sources.back()->facts().permissions;
    fromFiles = fromFiles || sources.back();
  }
  if (!fromFiles) permissions = 0666;  // text typed on CON, as a new file gets it
  if (job.targetExists) writer_->checkReplaceable(job.target);
  std::unique_ptr<dos::StagedFile> file = writer_->stage(job.target, permissions, job.targetExists);
  file->narrowPermissions(permissions);
  for (std::size_t i = 0; i < job.parts.size(); ++i) {
    try {
      readPart(job.parts[i], sources[i].get(), [&](std::string_view piece) { file->write(piece.data(), piece.size()); });
    } catch (const dos::SourceReadFailure& error) {
      result = failure(error.number(), true, job.parts[i].drive);
      return;
    }
  }
  if (job.endMark) file->write("\x1a", 1);
  file->finish(nullptr);
  result.file = std::move(file);
}

CopyResult CopyBatch::copy(const CopyJob& job) const {
  CopyResult result;
  if (job.blocked) return result;
  try {
    if (job.plain())
      stagePlain(job, result);
    else
      stageJoined(job, result);
  } catch (const dos::DosError& error) {  // the target's: the source facts stay
    result.dosError = error.number();
    result.reading = false;
    result.drive = drive_;
    if (auto* host = dynamic_cast<const dos::HostError*>(&error)) result.hostError = host->hostError();
  } catch (const std::bad_alloc&) {  // on a worker thread too, where it would end the program
    result = failure(dos::dos_error::outOfMemory, false, drive_);
  }
  return result;
}

}  // namespace command
