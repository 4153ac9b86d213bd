#pragma once
// The look-ups COPY makes on the drives, each through the drive prompts,
// with the words COPY tells a failure in; and the small rules its planning
// shares.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copy_arguments.h"
#include "dos_host_errors.h"
#include "dos_paths.h"
#include "interpreter_state.h"

namespace command {

// False after telling why: "Invalid drive specification", else `missing`.
bool locateForCopy(InterpreterState& state, const dos::DosPath& path, dos::Access access, const std::string& missing,
                   dos::Located& at);
// False after a drive error that was failed.
bool listForCopy(InterpreterState& state, const dos::Located& at, std::vector<dos::DosEntry>& entries);
bool openForCopy(InterpreterState& state, const dos::Located& at, std::shared_ptr<const dos::FolderReader>& folder);

// The device a path names (any folder, any extension), if it names one.
std::optional<std::string> deviceNamed(const std::string& text);
// Text mode is the default when files are joined.
bool textModeOf(CopyMode mode, bool joining);

}  // namespace command
