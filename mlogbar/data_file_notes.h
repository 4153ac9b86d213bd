// The lines mlogbar writes to standard error about its data file, so that a
// chart with empty months says why: the file could not be opened, or the
// reading stopped short of twelve months at a word that is no number, at a
// read error or at the limit of what is read.
#pragma once

#include <string>

#include "expense_file.h"

namespace mlogbar {

// "mlogbar: Error in opening file NAME: REASON\n".
std::string openFailureNote(const char* file, const std::string& why);

// The line for a reading that ended with `result` after `monthsRead`
// months (labels names them); "" when the data simply ended.
std::string stopNote(const char* file, const NumberReader& reader, ReadResult result, int monthsRead,
                      const char* const* labels);

}  // namespace mlogbar
