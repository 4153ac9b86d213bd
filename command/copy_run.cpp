#include "copy_run.h"

#include <cerrno>
#include <optional>

#include "copy_content.h"
#include "critical_error.h"
#include "parallel_copies.h"
#include "screen_text.h"

namespace command {

namespace {

using dos::dos_error::diskFull;

// What COPY says of a file it could not copy, where no prompt has asked.
std::string failureMessage(const CopyJob& job, const CopyResult& result) {
  if (result.dosError == dos::dos_error::outOfMemory) return "Insufficient memory";
  // Refused access where a file stands is a read-only file in the way, or
  // another the medium refuses to replace; where none stands the file could
  // not be made (a full root directory), which DOS COPY words so.
  if (!result.reading)
    return result.dosError == dos::dos_error::pathFileAccessError && job.targetExists ? "Access denied"
                                                                                     : "File creation error";
  bool gone = result.dosError == dos::dos_error::fileNotFound || result.dosError == dos::dos_error::pathNotFound;
  return gone && !job.shown.empty() ? "File not found - " + job.shown.front() : "Access denied";
}

void show(InterpreterState& state, const CopyJob& job, bool showNames) {
  if (showNames)
    for (const std::string& name : job.shown) state.out.printLine(name);
}

class FolderRun {
 public:
  FolderRun(InterpreterState& state, CopyBatch& batch, const std::vector<CopyJob>& jobs)
      : s_(state), batch_(batch), jobs_(jobs),
        threads_(batch.writer().oneAtATime() ? 0 : ParallelCopies::maxThreads) {}

  CopyTally run(bool showNames) {
    showNames_ = showNames;
    try {
      copyInOrder();
    } catch (const BatchAbort&) {
      // As under DOS, the files copied before the Abort stay copied.
      copies_.reset();
      commitStaged();
      throw;
    }
    copies_.reset();
    commitStaged();
    return tally_;
  }

 private:
  enum class Outcome { copied, failed, stop };

  void copyInOrder() {
    copies_.emplace(batch_, jobs_, 0, threads_);
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      show(s_, jobs_[i], showNames_);
      if (jobs_[i].blocked) {
        s_.out.printLine("File creation error");
        tally_.failed = true;
        continue;
      }
      // The names shown so far reach the screen whenever a copy keeps it waiting.
      Outcome outcome = settle(i, copies_->take(i, [this] { s_.out.flush(); }));
      if (!copies_ && outcome != Outcome::stop) copies_.emplace(batch_, jobs_, i + 1, threads_);
      if (outcome != Outcome::copied) tally_.failed = true;
      if (outcome == Outcome::stop) break;
    }
  }

  // False after telling why it failed. A file the commit cannot put in
  // place (a full root directory) is named with its failure, and the files
  // after it, which the commit dropped, are staged and committed again.
  bool commitStaged() {
    for (;;) {
      dos::CommitResult result = batch_.commit();
      std::vector<std::size_t> staged = std::move(staged_);
      staged_.clear();
      tally_.copied += result.done;
      if (result.dosError == 0) return true;
      tally_.failed = true;
      if (result.dosError == diskFull) s_.out.printLine("Insufficient disk space");
      if (result.dosError == diskFull || result.done >= staged.size()) return false;
      const CopyJob& failed = jobs_[staged[result.done]];
      show(s_, failed, showNames_);
      CopyResult failure;
      failure.dosError = result.dosError;
      s_.out.printLine(failureMessage(failed, failure));
      for (std::size_t i = result.done + 1; i < staged.size(); ++i) {
        CopyResult again = batch_.copy(jobs_[staged[i]]);
        if (again.dosError != 0 || again.ontoItself) show(s_, jobs_[staged[i]], showNames_);  // named with its failure
        Outcome outcome = settle(staged[i], std::move(again));
        if (outcome != Outcome::copied) tally_.failed = true;
        if (outcome == Outcome::stop) return false;
      }
      if (staged_.empty()) return true;
    }
  }

  // Whether the new content could fit once the old copy is gone, going by
  // the bytes the source holds; when it clearly cannot, or the file is too
  // large for the file system whatever the room, the old copy stays.
  bool couldFitInPlace(const CopyJob& job, const CopyResult& result) {
    if (result.hostError == EFBIG) return false;
    try {
      std::optional<dos::FileFacts> old = batch_.writer().facts(job.target);
      if (!old) return false;
      if (!result.source) return true;
      std::uint64_t needed = std::min(result.source->size, result.source->allocated);
      return needed <= batch_.writer().freeBytes() + old->allocated;
    } catch (const dos::DosError&) {
      return false;
    }
  }

  // One job's result: kept, or its failure dealt with, retried here as
  // the answer or the room on the disk allows.
  Outcome settle(std::size_t index, CopyResult result) {
    const CopyJob& job = jobs_[index];
    bool committedForIt = false, oldCopyRemoved = false;
    for (;;) {
      if (result.ontoItself) {
        s_.out.printLine("File cannot be copied onto itself");
        return Outcome::stop;
      }
      if (result.dosError == 0) {
        batch_.keep(std::move(result.file));
        staged_.push_back(index);
        return Outcome::copied;
      }
      if (result.dosError == diskFull && !result.reading) {
        if (!committedForIt) {
          committedForIt = true;
          copies_.reset();  // what runs ahead would take the room this one needs
          if (!commitStaged()) return Outcome::stop;
        } else if (!oldCopyRemoved && couldFitInPlace(job, result)) {
          oldCopyRemoved = true;
          try {
            batch_.writer().remove(job.target);
          } catch (const dos::DosError&) {
          }
        } else {
          s_.out.printLine("Insufficient disk space");
          return Outcome::stop;
        }
        s_.out.flush();
        result = batch_.copy(job);
        continue;
      }
      dos::Access access = result.reading ? dos::Access::read : dos::Access::write;
      if (!isCriticalError(result.dosError)) {
        s_.out.printLine(failureMessage(job, result));
        return Outcome::failed;
      }
      if (askCriticalError(s_, result.dosError, result.drive, access) == CriticalAnswer::fail) return Outcome::failed;
      result = batch_.copy(job);
    }
  }

  InterpreterState& s_;
  CopyBatch& batch_;
  const std::vector<CopyJob>& jobs_;
  unsigned threads_;
  std::optional<ParallelCopies> copies_;
  std::vector<std::size_t> staged_;  // the jobs of the files staged, in order
  bool showNames_ = false;
  CopyTally tally_;
};

}  // namespace

CopyTally runCopies(InterpreterState& state, CopyBatch& batch, const std::vector<CopyJob>& jobs, bool showNames) {
  return FolderRun(state, batch, jobs).run(showNames);
}

CopyTally runOntoDevice(InterpreterState& state, const std::vector<CopyJob>& jobs, bool showNames, bool toScreen) {
  CopyTally tally;
  for (const CopyJob& job : jobs) {
    show(state, job, showNames);
    state.out.flush();
    bool done = true;
    for (const CopyPart& part : job.parts) {
      done = attempt(state, part.drive, dos::Access::read, [&] {
        std::unique_ptr<dos::ReadFile> file = openPart(part);
        readPart(part, file.get(), [&](std::string_view piece) {
          if (toScreen) showContent(state.out, piece);
        });
      });
      if (!done) break;
    }
    if (done)
      ++tally.copied;
    else
      tally.failed = true;
  }
  return tally;
}

}  // namespace command
