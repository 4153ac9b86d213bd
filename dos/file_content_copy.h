#pragma once
// The content of a regular file into a staged file: between two host files
// the kernel copies it (no trip through this process) and the holes of a
// sparse file stay holes; otherwise it goes through a buffer. The same copy
// between two host descriptors, for other callers (a disk image's copy).
#include <cstdint>
#include <functional>
#include <memory>

#include "dos_error.h"
#include "dos_host_errors.h"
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

// How a copy between two host descriptors ended. Each caller turns a
// failure into its own error.
struct DescriptorCopy {
  int error = 0;  // errno of the host call that failed; 0 when none did
  // The side of that call: the source's seek or read, else the target's
  // write (a failed kernel copy counts as the target's).
  Access side = Access::write;
  bool sourceEnded = false;  // the source was shorter than the range
};

// [from, to) of `in` into the same place of `out`: by the kernel where it
// copies between these two files, else through a buffer.
DescriptorCopy copyDescriptorRange(int in, int out, std::uint64_t from, std::uint64_t to);

// What a failed search for holes (SEEK_DATA, SEEK_HOLE) does.
enum class HoleSearchFailure { fails, copiesTheRest };

// The same for the data of [from, to) only: the holes of `in` there are
// left unwritten in `out`, which reads them as zeros once it is as long.
DescriptorCopy copyDescriptorRangeKeepingHoles(int in, int out, std::uint64_t from, std::uint64_t to,
                                               HoleSearchFailure onFailure);

// For each host's copy (file_content_copy.cpp, file_content_copy_win32.cpp):
// [offset, end) of the source read through a buffer no larger than the
// range and 128 KiB at most, each piece handed to `put` with its offset;
// a failed read is a SourceReadFailure. It ends early where the source does.
void readThroughBuffer(ReadFile& from, std::uint64_t offset, std::uint64_t end,
                       const std::function<void(const char* data, std::size_t size, std::uint64_t at)>& put);
// The buffer for a copy of [from, to): its `size`, as above.
std::unique_ptr<char[]> copyBufferFor(std::uint64_t from, std::uint64_t to, std::size_t& size);

}  // namespace dos
