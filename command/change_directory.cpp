/*
 * Parses the words after CD into a path, then either shows a drive's current directory or changes
 * it. The drive work runs inside withCriticalErrors, and `changed` is set only after changeFolder
 * returns, so the closing message can tell whether the change went through.
 */
#include "change_directory.h"

#include "batch_arguments.h"
#include "critical_error.h"
#include "screen_text.h"

namespace command {

void changeDirectory(InterpreterState& state, std::string_view rest) {
  dos::DosPath path = dos::parseDosPath(firstWord(rest));
  char drive = state.paths.driveOf(path);
  bool showOnly = !path.absolute && path.folders.empty() && path.last.empty();
  bool changed = false;
  try {
    withCriticalErrors(state, drive, dos::Access::read, [&] {
      if (showOnly) {
        state.paths.readyVolume(drive);
        state.out.print(std::string(1, drive) + ":\\");
        showName(state.out, state.paths.currentDirectory(drive));  // a host name can hold anything
        state.out.printLine();
        return;
      }
      dos::Located at = state.paths.locate(path, dos::dos_error::pathNotFound);
      // An empty last name leaves the located folder itself as the goal; otherwise the host's
      // spelling of the found folder is appended.
      if (!at.last.empty()) {
        auto name = dos::parseDosName(at.last);
        std::optional<dos::DosEntry> entry = name ? dos::DosPaths::find(at, *name) : std::nullopt;
        if (!entry || !entry->isFolder) return;
        at.folder.push_back(entry->hostName);
      }
      state.paths.changeFolder(at.drive, at.folder);
      changed = true;
    });
  } catch (const dos::DosError& error) {
    if (error.number() == dos::dos_error::deviceUnavailable) {
      state.out.printLine("Invalid drive specification");
      return;
    }
  }
  // Other DOS errors end here too.
  if (!showOnly && !changed) state.out.printLine("Invalid directory");
}

}  // namespace command
