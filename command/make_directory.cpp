#include "make_directory.h"

#include "batch_arguments.h"
#include "critical_error.h"

namespace command {

void makeDirectory(InterpreterState& state, std::string_view rest) {
  std::string_view name = firstWord(rest);
  if (name.empty()) {
    state.out.printLine("Required parameter missing");
    return;
  }
  dos::DosPath path = dos::parseDosPath(name);
  bool made = false;
  attempt(state, state.paths.driveOf(path), dos::Access::write, [&] {
    dos::Located at = state.paths.locate(path, dos::dos_error::pathNotFound);
    auto dosName = dos::parseDosName(at.last);
    if (!dosName || dos::isDeviceName(*dosName) || dos::DosPaths::find(at, *dosName)) return;
    at.volume->makeFolder(at.folder, at.last);
    made = true;
  });
  if (!made) state.out.printLine("Unable to create directory");
}

}  // namespace command
