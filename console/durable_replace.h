#pragma once
// New content for a file, written beside it under a temporary name that DOS
// cannot see, then renamed over it: a crash, a full disk or a pulled drive
// leaves either the old file or the whole new one, never a torn one.
#include <filesystem>

namespace console {

class ReplacementFile {
 public:
  // Creates the temporary file in the target's folder, with the mode of an
  // existing target or else the default one. Throws std::system_error.
  explicit ReplacementFile(std::filesystem::path target);
  ~ReplacementFile();  // removes the temporary file unless committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& target() const { return target_; }

  void writeAll(const char* data, std::size_t size);
  void sync();       // fsync of the data
  void closeData();  // done writing; sync() is no longer possible
  void commit();  // rename over the target and close; the folder is not synced
  void discard() noexcept;

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

// fsync of a folder, so renames in it survive a crash. Throws std::system_error.
void syncFolder(const std::filesystem::path& folder);

[[noreturn]] void throwErrno(const char* what);

}  // namespace console
