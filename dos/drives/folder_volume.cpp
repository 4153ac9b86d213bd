/*
 * Serves a host folder as a DOS drive through file descriptors. No descriptor outlives a call here
 * except in the reader or writer handed out: each operation opens the root anew, then reaches its
 * folder by a path relative to that descriptor. A root that has vanished or been replaced
 * therefore shows at the next call, as a DOS error.
 */
#include "folder_volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "beneath_open.h"
#include "dos_entries.h"
#include "dos_error.h"
#include "dos_host_errors.h"
#include "host_files.h"
#include "unique_fd.h"

namespace dos {

namespace {

// {"A","B"} gives "A/B"; the drive's root gives ".", a name that can be opened relative to the
// root's descriptor.
std::string joined(const FolderPath& folder) {
  std::string path;
  for (const std::string& part : folder) path += (path.empty() ? "" : "/") + part;
  return path.empty() ? "." : path;
}

std::string joined(const FolderPath& folder, const std::string& name) {
  return folder.empty() ? name : joined(folder) + "/" + name;
}

// The stat comes first so that a missing root and a root that is no folder get different DOS
// errors.
UniqueFd openRoot(const std::filesystem::path& root) {
  if (root.empty()) throw DosError(dos_error::diskNotReady);
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw DosError(dos_error::diskNotReady);
    throwHostError(errno, Access::read);
  }
  if (!S_ISDIR(st.st_mode)) throw DosError(dos_error::deviceIoError);
  UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throwHostError(errno, Access::read);
  return fd;
}

// A folder of the drive below the open root: 76 where none is, else the
// host's error as the DOS error of `access`.
UniqueFd openFolder(int rootFd, const FolderPath& folder, Access access, bool followLinks) {
  UniqueFd fd(openBelow(rootFd, joined(folder), O_RDONLY | O_DIRECTORY, followLinks));
  if (!fd.valid()) {
    if (leadsNowhere(errno)) throw DosError(dos_error::pathNotFound);
    throwHostError(errno, access);
  }
  return fd;
}

// When the lookup itself fails, isFolder keeps the caller's value. FIFOs, sockets and devices
// return false.
bool leadsToFileOrFolder(int rootFd, int folderFd, const std::string& relative, const char* name, bool& isFolder,
                         bool followLinks) {
  struct stat st {};
  if (followLinks) {
    if (::fstatat(folderFd, name, &st, 0) != 0) return false;
  } else {
    // O_PATH only locates the entry, so a FIFO cannot block here and no read permission on the
    // file is needed.
    UniqueFd fd(openBeneath(rootFd, relative.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return false;
  }
  isFolder = S_ISDIR(st.st_mode);
  return isFolder || S_ISREG(st.st_mode);
}

}  // namespace

void FolderVolume::checkReady() const { openRoot(root_); }

// A folder that cannot be opened is just false, but a root that is not ready still throws.
bool FolderVolume::isFolder(const FolderPath& folder) const {
  UniqueFd root = openRoot(root_);
  UniqueFd fd(openBelow(root.get(), joined(folder), O_PATH | O_DIRECTORY, followLinks_));
  return fd.valid();
}

std::vector<DosEntry> FolderVolume::entries(const FolderPath& folder) const {
  UniqueFd root = openRoot(root_);
  UniqueFd fd = openFolder(root.get(), folder, Access::read, followLinks_);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd.get()), ::closedir);
  // When fdopendir fails, fd still owns the descriptor and closes it, so the release must wait
  // until after this check.
  if (!dir) throwHostError(errno, Access::read);
  fd.release();  // closedir closes it
  int dirFd = ::dirfd(dir.get());
  DosEntryCollector seen;
  for (;;) {
    errno = 0;  // before each call: the lookups in between set it too
    const dirent* d = ::readdir(dir.get());
    if (!d) break;
    if (!dosNameOf(d->d_name)) continue;
    bool isFolder = d->d_type == DT_DIR;
    bool visible = d->d_type == DT_DIR || d->d_type == DT_REG;
    // A link has to be followed to learn its target's type, and some file systems report no type
    // at all.
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN)
      visible = leadsToFileOrFolder(root.get(), dirFd, joined(folder, d->d_name), d->d_name, isFolder, followLinks_);
    if (visible) seen.add(d->d_name, isFolder);
  }
  // Nothing runs between the last readdir and this test, so zero means the end of the folder.
  if (errno != 0) throwHostError(errno, Access::read);
  return seen.take();
}

std::unique_ptr<FolderReader> FolderVolume::openForReading(const FolderPath& folder) const {
  // The prefix brings its own slash: {"A","B"} gives "A/B/", the root "".
  return std::make_unique<HostFolderReader>(openRoot(root_), folder.empty() ? "" : joined(folder) + "/",
                                            followLinks_);
}

void FolderVolume::makeFolder(const FolderPath& parent, const std::string& name) {
  UniqueFd folder = openFolder(openRoot(root_).get(), parent, Access::write, followLinks_);
  if (::mkdirat(folder.get(), name.c_str(), 0777) != 0) throwHostError(errno, Access::write);
  // Syncing the parent makes the new entry itself durable; mkdirat alone does not promise that.
  if (::fsync(folder.get()) != 0) throwHostError(errno, Access::write);
}

std::unique_ptr<FolderWriter> FolderVolume::openForWriting(const FolderPath& folder) {
  return std::make_unique<HostFolderWriter>(openFolder(openRoot(root_).get(), folder, Access::write, followLinks_), followLinks_);
}

std::uint64_t FolderVolume::freeBytes(const FolderPath& folder) const {
  // The temporary descriptors live until the full expression ends, so the folder is still open
  // while its space is measured.
  return freeBytesOn(openFolder(openRoot(root_).get(), folder, Access::read, followLinks_).get());
}

}  // namespace dos
