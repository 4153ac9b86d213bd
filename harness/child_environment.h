#pragma once
// The environment of every program a test starts. It is ours with what
// would make the run depend on whoever runs the tests taken out: the
// locale is C.UTF-8 (every LC_* and LANGUAGE unset), TERM and COLORTERM are
// unset (a terminal test sets its own), ESCDELAY and MLOG_TERMINAL_NOTED
// (terminal_description.h) are unset, and PATH is the system's, sbin
// included, so that tools such as mkfs.fat are found where Debian puts them
// whatever the caller's PATH says. The test's own changes
// come last and win.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mlogtest {

// A value replaces or adds the variable; `unset` removes it.
using Environment = std::map<std::string, std::optional<std::string>>;
inline constexpr std::nullopt_t unset = std::nullopt;

// Where Debian installs programs, the administrator's folders first.
inline constexpr const char* systemPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// NAME=value entries for execve: ours, made independent of the caller as
// said above, then `changes`.
std::vector<std::string> childEnvironment(const Environment& changes);

}  // namespace mlogtest
