#pragma once
// New content for a file, written beside it under a temporary name that DOS
// cannot see, then renamed over it: a crash, a full disk or a pulled drive
// leaves either the old file or the whole new one, never a torn one. The
// temporary file is in the registry of temporary_files.h while it exists.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "temporary_files.h"
#include "unique_fd.h"

namespace dos {

class ReplacementFile {
 public:
  // Creates the temporary file for `name` in the open folder, which must
  // stay open while this object lives. An existing file of that name gives
  // its permissions; else the new file takes `permissions` less the umask.
  // A caller that knows there is no such file saves the look. Throws
  // std::system_error.
  ReplacementFile(int folderFd, std::string name, mode_t permissions, bool targetMayExist = true);
  // The same for a file named by its host path: the folder is opened here
  // and held while this object lives; a new file gets 0666 less the umask.
  explicit ReplacementFile(const std::filesystem::path& target);
  ~ReplacementFile();  // removes the temporary file unless committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int fd() const { return fd_.get(); }

  void writeAll(const char* data, std::size_t size);
  void sync();       // fsync of the data
  void closeData();  // done writing; sync() is no longer possible
  void commit();     // rename over the target; the folder is not synced
  void discard() noexcept;

 private:
  void create(mode_t permissions, bool targetMayExist);

  UniqueFd ownFolder_;  // when opened here
  int folderFd_;
  std::string name_;
  std::string temporary_;
  std::optional<TemporaryFileEntry> registered_;
  UniqueFd fd_;
};

// fsync of a folder, so renames in it survive a crash. Throws std::system_error.
void syncFolder(const std::filesystem::path& folder);

[[noreturn]] void throwErrno(const char* what);

}  // namespace dos
