#pragma once
// Small file systems for the tests that need a full or a read-only disk:
// tmpfs mounts in a mount namespace of the test binary's own, so that they
// need no root and vanish with the process, whatever happens to the test.
//
// A binary linked with mlog_test_mounts enters that namespace before main,
// while it still has one thread: as root a new mount namespace alone; as any
// other user a new user namespace with it, in which the test keeps its own
// user and group id and holds the capabilities to mount. The programs it
// starts see the mounts and run as that same ordinary user: execve drops the
// namespace's capabilities of a user other than 0, so folder permissions
// stop them as they would outside.
#include <filesystem>
#include <string>

namespace mlogtest {

struct Mounted {
  bool ok = false;
  std::string why;  // when not: exactly what stood in the way
  explicit operator bool() const { return ok; }
};

// A tmpfs with `options` (such as "size=256k") on `folder`.
Mounted mountTmpfs(const std::filesystem::path& folder, const std::string& options);
// The tmpfs on `folder`, mounted with `options`, made read-only.
Mounted remountReadOnly(const std::filesystem::path& folder, const std::string& options);
void unmount(const std::filesystem::path& folder);

}  // namespace mlogtest
