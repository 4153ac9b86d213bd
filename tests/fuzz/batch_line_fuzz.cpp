// The batch interpreter's words, parameters, wildcards and paths on any
// text, and one command line of any kind run in a sandbox. Besides not
// crashing: words never hold a delimiter and lose no character, the
// wildcard match keeps the DOS laws, and no command reads or writes outside
// the folders that are the drives.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "batch_arguments.h"
#include "batch_runs.h"
#include "dos_names.h"
#include "dos_paths.h"
#include "file_helpers.h"
#include "fuzz_check.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

using mlogtest::check;

namespace {

void wordsLoseNothing(std::string_view text) {
  std::string kept;
  for (const std::string& word : command::splitWords(text)) {
    check(!word.empty());
    for (char c : word) check(!command::isDelimiter(c));
    kept += word;
  }
  std::string expected;
  for (char c : text)
    if (!command::isDelimiter(c)) expected += c;
  check(kept == expected);
}

void parametersExpand(std::string_view text) {
  std::string out = command::expandParameters(text, {"MLOGBACK.BAT", "a", "LOG.DAT"});
  if (text.find('%') == std::string_view::npos) check(out == text);
}

// For a name and a pattern taken from the text.
void wildcardLaws(std::string_view text) {
  std::size_t split = text.find('|');
  if (split == std::string_view::npos) return;
  auto name = dos::parseDosName(text.substr(0, split));
  auto pattern = dos::parseDosName(text.substr(split + 1), true);
  if (name) {
    check(dos::matchesPattern(*name, *dos::parseDosName("*.*", true)));
    check(dos::matchesPattern(*name, *name));
  }
  // A name found stored is matched as DOS folds it: as its folded form, and
  // without wildcards exactly when it is the same name to DOS.
  auto found = dos::parseFoundDosName(text.substr(0, split));
  if (found && pattern) {
    bool foundMatches = dos::matchesPattern(*found, *pattern);
    check(foundMatches == dos::matchesPattern(dos::foldedDosName(*found), *pattern));
    if (!dos::hasWildcards(text.substr(split + 1))) check(foundMatches == dos::sameDosName(*found, *pattern));
  }
  if (!name || !pattern) return;
  bool matches = dos::matchesPattern(*name, *pattern);
  if (!dos::hasWildcards(text.substr(split + 1))) check(matches == (*name == *pattern));
  // Widening one position of the pattern to `?` never loses a match. Only a
  // position before any `*` widens: a `*` made `?` would narrow the field.
  const std::size_t middle = pattern->base.size() / 2;
  if (matches && !pattern->base.empty() && middle < pattern->base.find('*')) {
    dos::DosName wider = *pattern;
    wider.base[middle] = '?';
    check(dos::matchesPattern(*name, wider));
  }
}

void pathParses(std::string_view text) {
  dos::DosPath path = dos::parseDosPath(text);
  for (const std::string& folder : path.folders) check(folder.find('\\') == std::string::npos);
  check(path.last.find('\\') == std::string::npos);
}

// outside/ holds a secret; c/ is drive C: with the current folder c/data,
// a/ is drive A:, named with a trailing slash as a user may set it; B: has
// no folder.
struct Sandbox {
  mlogtest::TempFolder top{"batch_line_fuzz",
                           fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()};
  void reset() {
    top.clear();
    fs::create_directories(top / "outside");
    fs::create_directories(top / "c/data/mntdata/SUB");
    fs::create_directories(top / "a/mntdata");
    put(top / "outside/SECRET.DAT", "secret");
    put(top / "c/data/mntdata/LOG.DAT", "log");
    put(top / "c/data/mntdata/car.dat", "car");
    put(top / "a/mntdata/LOG.DAT", "old");
  }
  void checkContained() const {
    for (const auto& entry : fs::directory_iterator(top)) {
      std::string name = entry.path().filename().string();
      check(name == "outside" || name == "a" || name == "c");
    }
    for (const auto& entry : fs::directory_iterator(top / "outside")) check(entry.path().filename() == "SECRET.DAT");
    for (const char* drive : {"a", "c"})
      for (const auto& entry : fs::recursive_directory_iterator(top / drive))
        if (entry.is_regular_file()) check(slurp(entry.path()) != "secret");
  }
};

void lineRunsContained(std::string_view line, std::string_view keys) {
  static Sandbox sandbox;
  sandbox.reset();
  dos::DriveMap drives(sandbox.top.string() + "/a/", "", sandbox.top / "c/data", sandbox.top / "c");
  int level = mlogtest::runBatchLine(drives, line, std::string(keys)).errorLevel;
  check(level == 0 || level == 1);
  sandbox.checkContained();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  wordsLoseNothing(text);
  parametersExpand(text);
  wildcardLaws(text);
  pathParses(text);
  // One line (there is no way to run a second one, so no batch file, and no
  // loop); what follows the line end answers the prompts.
  std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  std::string_view keys = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1, 8);
  lineRunsContained(line, keys);
  return 0;
}
