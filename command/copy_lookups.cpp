/*
 * Puts a COPY's drive look-ups behind the critical-error prompt, so that planning gets a plain
 * true or false. Retry repeats the look-up and Abort leaves as BatchAbort. Results go to the
 * caller's reference parameters, to be used only after true.
 */
#include "copy_lookups.h"

#include "critical_error.h"

namespace command {

bool locateForCopy(InterpreterState& state, const dos::DosPath& path, dos::Access access, const std::string& missing,
                   dos::Located& at) {
  try {
    return withCriticalErrors(state, state.paths.driveOf(path), access,
                              [&] { at = state.paths.locate(path, dos::dos_error::pathNotFound); });
  } catch (const dos::DosError& error) {
    // Only errors that raise no prompt arrive here; after a Fail, withCriticalErrors returns false
    // and neither message is printed.
    state.out.printLine(error.number() == dos::dos_error::deviceUnavailable ? "Invalid drive specification"
                                                                               : missing);
    return false;
  }
}

bool listForCopy(InterpreterState& state, const dos::Located& at, std::vector<dos::DosEntry>& entries) {
  return attempt(state, at.drive, dos::Access::read, [&] { entries = dos::DosPaths::entries(at, false); });
}

bool openForCopy(InterpreterState& state, const dos::Located& at, std::shared_ptr<const dos::FolderReader>& folder) {
  return attempt(state, at.drive, dos::Access::read, [&] { folder = at.volume->openForReading(at.folder); });
}

std::optional<std::string> deviceNamed(const std::string& text) {
  auto name = dos::parseDosName(dos::parseDosPath(text).last);
  if (name && dos::isDeviceName(*name)) return name->base;
  return std::nullopt;
}

// A mode that was given wins, so binary stays binary even in a join.
bool textModeOf(CopyMode mode, bool joining) { return mode == CopyMode::text || (mode == CopyMode::unset && joining); }

}  // namespace command
