#pragma once
// A batch file as COMMAND.COM reads it: one line at a time from a file
// position of its own, through the drive's volume, so that a file of any
// size costs the same memory; CR LF or LF line ends and nothing after an
// end-of-file mark (Ctrl-Z). A read error is a DOS error: the
// critical-error prompt where DOS has one, and when the file still cannot
// be read "Batch file missing", never an empty batch.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dos_paths.h"
#include "interpreter_state.h"

namespace command {

// COMMAND.COM reads a batch line into a buffer of 128 bytes, so a line
// holds at most 127 characters once its parameters are in; the rest of it
// is dropped.
inline constexpr std::size_t maxBatchLine = 127;
// Of a line as it stands in the file, before its parameters are put in,
// this much is kept: far more than any line that can still fit in
// maxBatchLine, and what lies beyond costs no memory.
inline constexpr std::size_t maxStoredBatchLine = 8192;

class BatchFile {
 public:
  explicit BatchFile(dos::Located file) : file_(std::move(file)) {}

  // The next line, without its line end; nothing at the end of the file,
  // or after "Batch file missing" (BatchAbort on Abort).
  std::optional<std::string> nextLine(InterpreterState& state);
  // Back to the first line, as GOTO searches from there.
  void rewind();
  // Closes the file and drops what was read ahead, keeping the position:
  // while a batch file it CALLs runs, as COMMAND.COM closes it between
  // lines. The next line opens it again.
  void suspend();

 private:
  // Reads the bytes from the file position on; false after telling the
  // file is missing.
  bool fill(InterpreterState& state);

  dos::Located file_;
  std::unique_ptr<dos::ReadFile> open_;
  std::uint64_t position_ = 0;  // of the next byte in the file
  std::string buffer_;          // the bytes from bufferStart_ on
  std::uint64_t bufferStart_ = 0;
  bool failed_ = false;
  bool ended_ = false;  // at the end-of-file mark
};

}  // namespace command
