#include "make_directory.h"

#include "batch_arguments.h"
#include "critical_error.h"

namespace command {

namespace {

// DOS reaches a folder only by a path of at most 63 characters from the
// drive's root, its backslashes included ("\\MNTDATA" is 8), so MD makes
// none longer: MS-DOS's MKDIR help gives the limit.
constexpr std::size_t maxDosPath = 63;

// `parent` in host names, `name` as typed: DOS counts code page 437's
// characters, one byte each.
std::size_t dosPathLength(const dos::Volume& volume, const dos::FolderPath& parent, const std::string& name) {
  std::size_t length = 1 + name.size();
  for (const std::string& folder : parent) length += volume.dosSpelling(folder).size() + 1;
  return length;
}

}  // namespace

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
    if (!dosName || dos::isDeviceName(*dosName) || dosPathLength(*at.volume, at.folder, at.last) > maxDosPath ||
        dos::DosPaths::find(at, *dosName))
      return;
    at.volume->makeFolder(at.folder, at.volume->hostNameFor(at.last));
    made = true;
  });
  if (!made) state.out.printLine("Unable to create directory");
}

}  // namespace command
