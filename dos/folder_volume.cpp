/*
 * Presents a host directory as a drive: an operation opens the root afresh, then resolves the
 * folder below it, either kept beneath the root or following links, as links_ says. The open
 * descriptor, not a path, then serves the listing, the free-space query or the writer; a reader
 * gets the root and a prefix instead. The volume holds no descriptor between calls, so a root that
 * vanishes is noticed at the next one, as disk not ready.
 */
#include "folder_volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "beneath_open.h"
#include "dos_entries.h"
#include "dos_error.h"
#include "dos_host_errors.h"
#include "host_files.h"

namespace dos {

namespace {

// {"A", "B"} gives "A/B". No parts give ".", since openat() takes an empty path for a missing
// file.
std::string joined(const FolderPath& folder) {
  std::string path;
  for (const std::string& part : folder) path += (path.empty() ? "" : "/") + part;
  return path.empty() ? "." : path;
}

std::string joined(const FolderPath& folder, const std::string& name) {
  return folder.empty() ? name : joined(folder) + "/" + name;
}

}  // namespace

UniqueFd FolderVolume::openRoot() const {
  if (root_.empty()) throw DosError(dos_error::diskNotReady);
  struct stat st {};
  if (::stat(root_.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw DosError(dos_error::diskNotReady);
    throwHostError(errno, Access::read);
  }
  // Tested before the open, whose O_DIRECTORY would report this as ENOTDIR instead.
  if (!S_ISDIR(st.st_mode)) throw DosError(dos_error::deviceIoError);
  UniqueFd fd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throwHostError(errno, Access::read);
  return fd;
}

int FolderVolume::openBelow(int rootFd, const std::string& relative, int flags) const {
  return dos::openBelow(rootFd, relative, flags, links_ == Links::follow);
}

// `access` decides just how a host failure is translated; the descriptor itself is opened for
// reading either way.
UniqueFd FolderVolume::openFolder(const FolderPath& folder, Access access) const {
  UniqueFd root = openRoot();
  UniqueFd fd(openBelow(root.get(), joined(folder), O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) {
    if (leadsNowhere(errno)) throw DosError(dos_error::pathNotFound);
    throwHostError(errno, access);
  }
  return fd;
}

void FolderVolume::checkReady() const { openRoot(); }

// O_PATH needs no read permission on the folder itself. A missing root still throws instead of
// giving false.
bool FolderVolume::isFolder(const FolderPath& folder) const {
  UniqueFd root = openRoot();
  UniqueFd fd(openBelow(root.get(), joined(folder), O_PATH | O_DIRECTORY));
  return fd.valid();
}

bool FolderVolume::leadsToFileOrFolder(int rootFd, int folderFd, const std::string& relative, const char* name,
                                       bool& isFolder) const {
  struct stat st {};
  if (links_ == Links::follow) {
    if (::fstatat(folderFd, name, &st, 0) != 0) return false;
  } else {
    // Resolved from the root, not from folderFd, so that a link leading out of the drive fails
    // here and is not listed. O_PATH does not block on a FIFO.
    UniqueFd fd(openBeneath(rootFd, relative.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return false;
  }
  isFolder = S_ISDIR(st.st_mode);
  return isFolder || S_ISREG(st.st_mode);
}

std::vector<DosEntry> FolderVolume::entries(const FolderPath& folder) const {
  UniqueFd root = openRoot();
  int fd = openBelow(root.get(), joined(folder), O_RDONLY | O_DIRECTORY);
  if (fd < 0 && leadsNowhere(errno)) throw DosError(dos_error::pathNotFound);
  if (fd < 0) throwHostError(errno, Access::read);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
  if (!dir) {
    // Saved because close() may change errno. The descriptor is still ours, as fdopendir() failed.
    int error = errno;
    ::close(fd);
    throwHostError(error, Access::read);
  }
  int dirFd = ::dirfd(dir.get());
  DosEntryCollector seen;
  for (;;) {
    errno = 0;  // before each call: the lookups in between set it too
    const dirent* d = ::readdir(dir.get());
    // Null means the end or a failure; errno tells them apart after the loop.
    if (!d) break;
    if (!dosNameOf(d->d_name)) continue;
    bool isFolder = d->d_type == DT_DIR;
    bool visible = d->d_type == DT_DIR || d->d_type == DT_REG;
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN)
      visible = leadsToFileOrFolder(root.get(), dirFd, joined(folder, d->d_name), d->d_name, isFolder);
    if (visible) seen.add(d->d_name, isFolder);
  }
  if (errno != 0) throwHostError(errno, Access::read);
  return seen.take();
}

std::unique_ptr<FolderReader> FolderVolume::openForReading(const FolderPath& folder) const {
  // The folder is not opened here: one that is missing shows up in openFile, as file not found.
  return std::make_unique<HostFolderReader>(openRoot(), folder.empty() ? "" : joined(folder) + "/",
                                            links_ == Links::follow);
}

void FolderVolume::makeFolder(const FolderPath& parent, const std::string& name) {
  UniqueFd folder = openFolder(parent, Access::write);
  if (::mkdirat(folder.get(), name.c_str(), 0777) != 0) throwHostError(errno, Access::write);
  // Makes the new entry durable. If this fails, the call throws though the folder exists.
  if (::fsync(folder.get()) != 0) throwHostError(errno, Access::write);
}

std::unique_ptr<FolderWriter> FolderVolume::openForWriting(const FolderPath& folder) {
  UniqueFd fd = openFolder(folder, Access::write);
  return std::make_unique<HostFolderWriter>(std::move(fd), links_ == Links::follow);
}

std::uint64_t FolderVolume::freeBytes(const FolderPath& folder) const {
  UniqueFd fd = openFolder(folder, Access::read);
  struct statvfs fs {};
  if (::fstatvfs(fd.get(), &fs) != 0) throwHostError(errno, Access::read);
  // Widened before multiplying: 2,000,000 blocks of 4096 bytes would overflow 32 bits.
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace dos
