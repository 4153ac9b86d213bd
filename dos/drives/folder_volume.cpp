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

namespace dos {

namespace {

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
  if (!S_ISDIR(st.st_mode)) throw DosError(dos_error::deviceIoError);
  UniqueFd fd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throwHostError(errno, Access::read);
  return fd;
}

UniqueFd FolderVolume::openFolder(int rootFd, const FolderPath& folder, Access access) const {
  UniqueFd fd(openBelow(rootFd, joined(folder), O_RDONLY | O_DIRECTORY, followLinks_));
  if (!fd.valid()) {
    if (leadsNowhere(errno)) throw DosError(dos_error::pathNotFound);
    throwHostError(errno, access);
  }
  return fd;
}

void FolderVolume::checkReady() const { openRoot(); }

bool FolderVolume::isFolder(const FolderPath& folder) const {
  UniqueFd root = openRoot();
  UniqueFd fd(openBelow(root.get(), joined(folder), O_PATH | O_DIRECTORY, followLinks_));
  return fd.valid();
}

bool FolderVolume::leadsToFileOrFolder(int rootFd, int folderFd, const std::string& relative, const char* name,
                                       bool& isFolder) const {
  struct stat st {};
  if (followLinks_) {
    if (::fstatat(folderFd, name, &st, 0) != 0) return false;
  } else {
    UniqueFd fd(openBeneath(rootFd, relative.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return false;
  }
  isFolder = S_ISDIR(st.st_mode);
  return isFolder || S_ISREG(st.st_mode);
}

std::vector<DosEntry> FolderVolume::entries(const FolderPath& folder) const {
  UniqueFd root = openRoot();
  UniqueFd fd = openFolder(root.get(), folder, Access::read);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd.get()), ::closedir);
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
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN)
      visible = leadsToFileOrFolder(root.get(), dirFd, joined(folder, d->d_name), d->d_name, isFolder);
    if (visible) seen.add(d->d_name, isFolder);
  }
  if (errno != 0) throwHostError(errno, Access::read);
  return seen.take();
}

std::unique_ptr<FolderReader> FolderVolume::openForReading(const FolderPath& folder) const {
  return std::make_unique<HostFolderReader>(openRoot(), folder.empty() ? "" : joined(folder) + "/",
                                            followLinks_);
}

void FolderVolume::makeFolder(const FolderPath& parent, const std::string& name) {
  UniqueFd folder = openFolder(openRoot().get(), parent, Access::write);
  if (::mkdirat(folder.get(), name.c_str(), 0777) != 0) throwHostError(errno, Access::write);
  if (::fsync(folder.get()) != 0) throwHostError(errno, Access::write);
}

std::unique_ptr<FolderWriter> FolderVolume::openForWriting(const FolderPath& folder) {
  return std::make_unique<HostFolderWriter>(openFolder(openRoot().get(), folder, Access::write), followLinks_);
}

std::uint64_t FolderVolume::freeBytes(const FolderPath& folder) const {
  return freeBytesOn(openFolder(openRoot().get(), folder, Access::read).get());
}

}  // namespace dos
