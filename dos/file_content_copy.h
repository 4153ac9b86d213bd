#pragma once
// The content of a regular file into a staged file: between two host files
// the kernel copies it (no trip through this process) and the holes of a
// sparse file stay holes; otherwise it goes through a buffer.
#include "dos_error.h"
#include "volume.h"

namespace dos {

// A failure on the side of the file being read; a plain DosError is one on
// the side being written.
struct SourceReadFailure : DosError {
  using DosError::DosError;
};

// Copies what the file holds when it was opened; a file that grows
// meanwhile is cut there, one that shrinks ends early. A file that says it
// is empty is read to its end, as the kernel's own files need.
void copyFileContent(ReadFile& from, StagedFile& to);

}  // namespace dos
