#pragma once
// A batch file as COMMAND.COM reads it: through the drive's volume, with
// CR LF or LF line ends and nothing after an end-of-file mark (Ctrl-Z). A
// read error is a DOS error: the critical-error prompt where DOS has one,
// and when the file still cannot be read "Batch file missing", never an
// empty batch.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos_paths.h"
#include "interpreter_state.h"

namespace command {

// COMMAND.COM reads a batch line into a buffer of 128 bytes, so a line
// holds at most 127 characters once its parameters are in; the rest of it
// is dropped.
inline constexpr std::size_t maxBatchLine = 127;

// The lines of the file that `file` names (`last` its host name). Nothing
// after its message when it cannot be read; BatchAbort on Abort.
std::optional<std::vector<std::string>> readBatchLines(InterpreterState& state, const dos::Located& file);

std::vector<std::string> splitBatchLines(std::string_view text);

}  // namespace command
