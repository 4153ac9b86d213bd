#pragma once
// The files and the folder writer of a FolderVolume on Windows: Win32
// handles behind the volume's calls, every path below the drive's root
// (beneath_open_win32.h). The Win32 twin of host_files.h.
#include <windows.h>

#include <memory>

#include "beneath_open_win32.h"
#include "unique_handle.h"
#include "volume.h"

namespace dos {

// Facts of an open file: its size, what it takes on its disk, its times,
// and as its permissions the read-only attribute (no write bits).
FileFacts factsOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info);
FILETIME fileTimeOf(const timespec& time);

// A name for a new file or folder in a folder, as Win32 itself would store
// it: without trailing dots and blanks ("LOG." is LOG). The folders are
// reached by their \\?\ final paths, where Windows takes every name as it
// is, so this is done here. A name with a separator or a stream in it is a
// bad file name (64).
std::wstring hostNameInFolder(const std::string& name);

// The bytes available to this user on the volume that holds `folder`
// (GetDiskFreeSpaceExW, which counts the user's quota).
std::uint64_t freeBytesIn(const std::wstring& folder);

// The files of one folder, opened below the drive's root.
class HostFolderReader : public FolderReader {
 public:
  // `prefix` is the folder's path below the root with a backslash, or "".
  HostFolderReader(HostRoot root, std::wstring prefix) : root_(std::move(root)), prefix_(std::move(prefix)) {}
  std::unique_ptr<ReadFile> openFile(const std::string& name) const override;

 private:
  HostRoot root_;
  std::wstring prefix_;
};

class HostReadFile : public ReadFile {
 public:
  HostReadFile(UniqueHandle file, const FileFacts& facts) : file_(std::move(file)), facts_(facts) {}
  const FileFacts& facts() const override { return facts_; }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  UniqueHandle file_;
  FileFacts facts_;
};

// A folder open for writing, by the final path of the folder that was
// found below the root. Where the root follows links (C:), a link standing
// at a name counts as the file it leads to; else (a diskette) as a name of
// its own, which a new file replaces.
class HostFolderWriter : public FolderWriter {
 public:
  HostFolderWriter(HostRoot root, std::wstring folder);

  std::unique_ptr<StagedFile> stage(const std::string& name, mode_t permissions, bool nameMayExist) override;
  CommitResult commit(std::vector<std::unique_ptr<StagedFile>>& files) override;
  std::optional<FileFacts> facts(const std::string& name) const override;
  void remove(const std::string& name) override;
  void checkReplaceable(const std::string& name) const override;
  std::uint64_t freeBytes() const override;

 private:
  // The host path of a name in the folder (hostNameInFolder).
  std::filesystem::path pathOf(const std::string& name) const;

  HostRoot root_;
  std::wstring folder_;
};

}  // namespace dos
