#pragma once
// The files and the folder writer of a FolderVolume: host descriptors
// behind the volume's calls.
#include <sys/stat.h>

#include <atomic>
#include <memory>

#include "unique_fd.h"
#include "volume.h"

namespace dos {

FileFacts factsOf(const struct stat& st);

// openat() of a path below a drive's root: kept beneath it (beneath_open.h)
// unless the drive follows links where they lead. -1 and errno on failure.
int openBelow(int rootFd, const std::string& relative, int flags, bool followLinks);

// A name that leads nowhere, or out of the drive: a file that is not there.
bool leadsNowhere(int error);

// The bytes an ordinary user may still write on the file system that
// holds the descriptor's file or folder.
std::uint64_t freeBytesOn(int fd);

// The files of one folder, opened below the drive's root that it keeps open.
class HostFolderReader : public FolderReader {
 public:
  // `prefix` is the folder's path below the root with a slash, or "".
  HostFolderReader(UniqueFd root, std::string prefix, bool followLinks)
      : root_(std::move(root)), prefix_(std::move(prefix)), followLinks_(followLinks) {}
  std::unique_ptr<ReadFile> openFile(const std::string& name) const override;

 private:
  UniqueFd root_;
  std::string prefix_;
  bool followLinks_;
};

class HostReadFile : public ReadFile {
 public:
  HostReadFile(UniqueFd fd, const struct stat& st) : fd_(std::move(fd)), facts_(factsOf(st)) {}
  const FileFacts& facts() const override { return facts_; }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;
  int hostDescriptor() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
  FileFacts facts_;
};

// A folder open for writing, shared with the files staged in it.
struct HostFolder {
  explicit HostFolder(UniqueFd folder) : fd(std::move(folder)) {}
  UniqueFd fd;
  // Staged files that keep their descriptor open to the commit, so that a
  // small commit flushes each of them instead of the whole file system.
  std::atomic<int> keptOpen{0};
};

class HostFolderWriter : public FolderWriter {
 public:
  // `followLinks`: whether a link standing at a name counts as the file it
  // leads to (C:) or as a name of its own (a diskette).
  HostFolderWriter(UniqueFd folder, bool followLinks);

  std::unique_ptr<StagedFile> stage(const std::string& name, mode_t permissions, bool nameMayExist) override;
  CommitResult commit(std::vector<std::unique_ptr<StagedFile>>& files) override;
  std::optional<FileFacts> facts(const std::string& name) const override;
  void remove(const std::string& name) override;
  void checkReplaceable(const std::string& name) const override;
  std::uint64_t freeBytes() const override;

 private:
  std::shared_ptr<HostFolder> folder_;
  bool followLinks_;
};

}  // namespace dos
