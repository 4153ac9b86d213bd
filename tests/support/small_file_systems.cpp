/*
 * Gives the tests their tmpfs mounts through one shared result: the text of entryFailure, empty on
 * success, which is worked out once while static objects are set up. The two mounting functions
 * look at that text first and hand it back as their reason, so neither calls mount when the
 * process has no namespace of its own. Otherwise the result of the system call goes through
 * mounted, which turns a failure into a readable explanation.
 */
#include "small_file_systems.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace mlogtest {

namespace {

// A file that can't be opened gives an empty string, so a kernel setting that does not exist
// simply compares unequal.
std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool writeFile(const char* path, const std::string& text) {
  // No O_CREAT: the files written here are entries of /proc that already exist.
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The text goes out in a single write, as the kernel requires for the id maps; a short write
  // counts as failure.
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && whole;
}

// Takes the error as a value, because reading the /proc files below may change errno.
std::string whyNoUserNamespace(int error) {
  const std::string failed = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNS): ") + std::strerror(error);
  if (error == EPERM) {
    if (firstLine("/proc/sys/kernel/unprivileged_userns_clone") == "0")
      return failed + ": the kernel forbids user namespaces to users other than root "
                      "(kernel.unprivileged_userns_clone = 0)";
    return failed + ": a security policy (seccomp, AppArmor or SELinux) forbids this user a user namespace";
  }
  if (error == ENOSPC)
    return failed + ": no more user namespaces are allowed (user.max_user_namespaces = " +
           firstLine("/proc/sys/user/max_user_namespaces") + ")";
  if (error == EINVAL) return failed + ": the test process already runs more than one thread";
  return failed;
}

// Empty when the process is now in a mount namespace of its own.
std::string enterPrivateMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  // Root first tries a mount namespace alone and, where even that is refused, falls back to a user
  // namespace like everyone else.
  if (uid != 0 || ::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return whyNoUserNamespace(errno);
    // An unprivileged process may map its own ids only, and its group only
    // once setgroups(2) is denied (user_namespaces(7)).
    writeFile("/proc/self/setgroups", "deny");
    // For user 1000 this writes "1000 1000 1": id 1000 inside is id 1000 outside, for a range of
    // one.
    if (!writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n"))
      return std::string("cannot map user id ") + std::to_string(uid) + " in the new user namespace: " +
             std::strerror(errno);
    if (!writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
      return std::string("cannot map group id ") + std::to_string(gid) + " in the new user namespace: " +
             std::strerror(errno);
  }
  // Nothing mounted here reaches the namespace we came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make the mounts of the new namespace private: ") + std::strerror(errno);
  return {};
}

// The static inside the function makes the attempt run once, at the first call, even if that comes
// from another file's static initialiser.
const std::string& entryFailure() {
  static const std::string why = [] {
    const std::string failure = enterPrivateMounts();
    return failure.empty() ? failure : "no mount namespace of the test's own for its tmpfs: " + failure;
  }();
  return why;
}

// Before main, while the process has one thread: unshare(CLONE_NEWUSER)
// refuses a process with more.
[[maybe_unused]] const bool entered = entryFailure().empty();

Mounted mounted(int result, const std::string& what) {
  if (result == 0) return {true, {}};
  std::string why = what + ": " + std::strerror(errno);
  if (errno == EPERM && ::geteuid() != 0)
    why += " (the user namespace holds no capability to mount: a security policy such as "
           "kernel.apparmor_restrict_unprivileged_userns takes it)";
  return {false, why};
}

}  // namespace

Mounted mountTmpfs(const std::filesystem::path& folder, const std::string& options) {
  if (!entryFailure().empty()) return {false, entryFailure()};
  return mounted(::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()),
                 "mount a tmpfs (" + options + ") on " + folder.string());
}

// MS_REMOUNT changes the existing mount in place, so files written before stay there to be read.
Mounted remountReadOnly(const std::filesystem::path& folder, const std::string& options) {
  if (!entryFailure().empty()) return {false, entryFailure()};
  return mounted(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()),
                 "remount the tmpfs on " + folder.string() + " read-only");
}

// MNT_DETACH takes the folder out of the tree even while files on it are open. The result is not
// reported.
void unmount(const std::filesystem::path& folder) { ::umount2(folder.c_str(), MNT_DETACH); }

}  // namespace mlogtest
