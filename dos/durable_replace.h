#pragma once
// New content for a file, written beside it under a temporary name that DOS
// cannot see, then renamed over it: a crash, a full disk or a pulled drive
// leaves either the old file or the whole new one, never a torn one.
#include <filesystem>
#include <string>

namespace dos {

class ReplacementFile {
 public:
  // Creates the temporary file in the target's folder, with the mode of an
  // existing regular file at the target's name or else the default one; a
  // caller that knows there is no target saves the look. Whatever is at the
  // name (a symbolic link too) is replaced by commit, never opened. Throws
  // std::system_error.
  explicit ReplacementFile(const std::filesystem::path& target, bool targetMayExist = true);
  // The same for the file `name` in an open folder, which must stay open
  // while this object lives.
  ReplacementFile(int folderFd, std::string name, bool targetMayExist);
  ~ReplacementFile();  // removes the temporary file unless committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int fd() const { return fd_; }

  void writeAll(const char* data, std::size_t size);
  void sync();       // fsync of the data
  void closeData();  // done writing; sync() is no longer possible
  void commit();     // rename over the target; the folder is not synced
  void discard() noexcept;

 private:
  void create(bool targetMayExist);

  int folderFd_;
  bool ownsFolder_ = false;
  std::string name_;
  std::string temporary_;
  int fd_ = -1;
};

// fsync of a folder, so renames in it survive a crash. Throws std::system_error.
void syncFolder(const std::filesystem::path& folder);

[[noreturn]] void throwErrno(const char* what);

}  // namespace dos
