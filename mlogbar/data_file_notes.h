// The lines mlogbar writes to standard error about its data file, so that a
// chart with empty months says why: the file could not be opened, or the
// reading stopped short of twelve months at a word that is no number or at
// a read error.
#pragma once

#include <string>

#include "expense_file.h"

namespace mlogbar {

// "mlogbar: Error in opening file NAME: REASON\n".
std::string open_failure_note(const char* file, int error);

// The line for a reading that ended with `result` after `months_read`
// months (labels names them); "" when the data simply ended.
std::string stop_note(const char* file, const NumberReader& reader, ReadResult result, int months_read,
                      const char* const* labels);

}  // namespace mlogbar
