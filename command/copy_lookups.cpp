/*
 * Runs the look-ups through the drive prompts and turns a failure into false, so that planning can
 * stop on a return value. locateForCopy comes first, as its result is what the other two list and
 * open.
 */
#include "copy_lookups.h"

#include "critical_error.h"

namespace command {

bool locateForCopy(Session& session, const dos::DosPath& path, dos::Access access, const std::string& missing,
                   dos::Located& at) {
  try {
    return withCriticalErrors(session, session.paths.driveOf(path), access,
                              [&] { at = session.paths.locate(path, dos::dos_error::pathNotFound); });
  } catch (const dos::DosError& error) {
    session.out.printLine(error.number() == dos::dos_error::deviceUnavailable ? "Invalid drive specification"
                                                                               : missing);
    return false;
  }
}

bool listForCopy(Session& session, const dos::Located& at, std::vector<dos::DosEntry>& entries) {
  return attempt(session, at.drive, dos::Access::read, [&] { entries = dos::DosPaths::entries(at, false); });
}

bool openForCopy(Session& session, const dos::Located& at, std::shared_ptr<const dos::FolderReader>& folder) {
  // The reader is shared, so each part of a source can hold the same folder.
  return attempt(session, at.drive, dos::Access::read, [&] { folder = at.volume->openForReading(at.folder); });
}

std::optional<std::string> deviceNamed(const std::string& text) {
  // "C:\X\NUL.TXT" gives "NUL", as only the base of the last name is returned.
  auto name = dos::parseDosName(dos::parseDosPath(text).last);
  if (name && dos::isDeviceName(*name)) return name->base;
  return std::nullopt;
}

// An explicit binary switch wins over joining, and a single source with no switch is binary.
bool textModeOf(CopyMode mode, bool joining) { return mode == CopyMode::text || (mode == CopyMode::unset && joining); }

}  // namespace command
