#pragma once
// The jobs of one COPY, in order, each file named as it goes when asked,
// each failure told and asked about in turn. Into a folder every target is
// replaced whole or not at all. When the disk runs short, what is staged is
// put in place, which frees the room of the old copies it replaces, and the
// file is tried again; a file that then fits only in the room of its own
// old copy has that removed first, as DOS COPY would. What still does not
// fit is reported ("Insufficient disk space") and the copy ends there.
#include <vector>

#include "copy_batch.h"
#include "copy_job.h"
#include "interpreter_state.h"

namespace command {

struct CopyTally {
  std::size_t copied = 0;
  bool failed = false;
};

CopyTally runCopies(InterpreterState& state, CopyBatch& batch, const std::vector<CopyJob>& jobs, bool showNames);

// Onto a device: NUL takes the content and drops it, CON shows it.
CopyTally runOntoDevice(InterpreterState& state, const std::vector<CopyJob>& jobs, bool showNames, bool toScreen);

}  // namespace command
