/*
 * Builds a child's environment from fixed defaults, the test's changes over them, and whatever
 * inherited variables neither the defaults, the changes nor the list of the caller's own names
 * claim.
 */
#include "child_environment.h"

#include <string_view>

extern char** environ;

namespace mlogtest {

namespace {

// Variables of the caller that would change what a program shows or finds.
bool callersOwn(std::string_view name) {
  return name.rfind("LC_", 0) == 0 ||
         name == "LANG" || name == "LANGUAGE" || name == "TERM" || name == "COLORTERM" || name == "ESCDELAY" ||
         name == "MLOG_TERMINAL_NOTED" || name == "PATH";
}

}  // namespace

std::vector<std::string> childEnvironment(const Environment& changes) {
  Environment settled = {{"LANG", "C.UTF-8"}, {"PATH", systemPath}};
  for (const auto& [name, value] : changes) settled.insert_or_assign(name, value);
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const std::string name(entry.substr(0, entry.find('=')));
    // A name in settled is dropped here even when its value is nullopt; the loop below then adds
    // nothing for it, which is how `unset` removes a variable.
    if (!callersOwn(name) && settled.count(name) == 0) entries.emplace_back(entry);
  }
  for (const auto& [name, value] : settled)
    if (value) entries.push_back(name + "=" + *value);
  return entries;
}

}  // namespace mlogtest
