#pragma once
// New content for a file on Windows, written beside it under the hidden
// temporary name that DOS cannot see (temporary_files.h), flushed
// (FlushFileBuffers) and moved over it with MoveFileExW's
// MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk: a
// crash, a full disk or a kill leaves either the old file or the whole new
// one. The Win32 twin of durable_replace.h. Failures throw the HostError of
// the Windows error, as the DOS error of a write.
#include <windows.h>

#include <filesystem>
#include <memory>

#include "temporary_files.h"
#include "unique_handle.h"

namespace dos {

class ReplacementFile {
 public:
  // Creates the temporary file for `target` in its folder. The new file
  // takes the target's attributes, if there is one (hidden aside), else
  // those of a file DOS has just written (archive).
  explicit ReplacementFile(std::filesystem::path target);
  ~ReplacementFile();  // removes the temporary file unless committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  HANDLE handle() const { return file_.get(); }
  const std::filesystem::path& temporaryPath() const { return temporary_; }

  void writeAll(const char* data, std::size_t size);
  void setTimes(const FILETIME& accessed, const FILETIME& modified);
  void makeReadOnly() { readOnly_ = true; }
  void sync();       // FlushFileBuffers of the data
  void closeData();  // done writing; sync() is no longer possible
  void commit();     // the move over the target
  void discard() noexcept;

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::unique_ptr<TemporaryFileEntry> registered_;
  UniqueHandle file_;
  bool readOnly_ = false;
  bool committed_ = false;
};

// The Windows error of a failed step as the DOS error of a write.
[[noreturn]] void throwLastWriteError();

}  // namespace dos
