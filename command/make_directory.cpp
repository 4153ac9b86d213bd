/*
 * Makes the folder named by the first word of the line and answers any failure with one message,
 * whatever its cause.
 */
#include "make_directory.h"

#include "batch_arguments.h"
#include "critical_error.h"

namespace command {

void makeDirectory(Session& session, std::string_view rest) {
  std::string_view name = firstWord(rest);
  if (name.empty()) {
    session.out.printLine("Required parameter missing");
    return;
  }
  dos::DosPath path = dos::parseDosPath(name);
  bool made = false;
  attempt(session, session.paths.driveOf(path), dos::Access::write, [&] {
    dos::Located at = session.paths.locate(path, dos::dos_error::pathNotFound);
    auto dosName = dos::parseDosName(at.last);
    // Returning early counts as success for attempt, so `made`, set only once makeFolder has
    // returned, decides about the message.
    if (!dosName || dos::isDeviceName(*dosName) || dos::DosPaths::find(at, *dosName)) return;
    at.volume->makeFolder(at.folder, at.last);
    made = true;
  });
  if (!made) session.out.printLine("Unable to create directory");
}

}  // namespace command
