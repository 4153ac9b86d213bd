#pragma once
// The hidden temporary files beside their targets (".NAME.mlog-PID-N"):
// their names, a registry of those this process has in being, so that a
// signal that ends it can remove them, and the sweep of those that a
// process which no longer exists left behind. temporary_files.cpp keeps
// them on POSIX (by folder descriptor and name), temporary_files_win32.cpp
// on Windows (by path).
#include <string>
#include <string_view>
#ifdef _WIN32
#include <filesystem>
#include <memory>

#include "unique_handle.h"
#endif

namespace dos {

// The temporary name for `name` in a folder, unique in this process.
std::string temporaryNameFor(const std::string& name);

// The process id in a temporary name of ours, or 0 when it is none.
unsigned long temporaryNameOwner(std::string_view name);

// Keeps one temporary file in the registry while it lives. Register before
// the file is made and drop after it is renamed or removed, so that the
// registry never misses a file that exists.
class TemporaryFileEntry {
 public:
#ifdef _WIN32
  explicit TemporaryFileEntry(const std::filesystem::path& file);
#else
  TemporaryFileEntry(int folderFd, const std::string& name);
#endif
  ~TemporaryFileEntry();
  TemporaryFileEntry(const TemporaryFileEntry&) = delete;
  TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

 private:
  struct Slot* slot_;
};

// Brackets the making of a registered temporary file. Once the process is
// ending none is begun; the signal side waits for those under way (a
// little) before it removes them, so that no thread makes one behind it.
class TemporaryFileCreation {
 public:
  TemporaryFileCreation();
  ~TemporaryFileCreation();
  TemporaryFileCreation(const TemporaryFileCreation&) = delete;
  TemporaryFileCreation& operator=(const TemporaryFileCreation&) = delete;
  // False when the process is ending: make nothing.
  bool allowed() const { return allowed_; }

 private:
  bool allowed_;
};

// Removes every registered temporary file and lets no more be made. For
// the handler of a signal that ends the process, which calls it before the
// process goes: async-signal-safe (atomics, nanosleep and unlinkat only).
void removeTemporaryFilesNow() noexcept;

// Removes from the folder the temporary files of processes that no longer
// exist. Errors are ignored: this only tidies.
#ifdef _WIN32
void sweepLeftoverTemporaryFiles(const std::filesystem::path& folder) noexcept;

// A new hidden temporary file beside `target`, open to read and write with
// the sharing `share` and FILE_SHARE_DELETE (the removal as the process
// ends may come while it is open), in the registry while `entry` lives:
// its path in `made`. A name that is taken (left by an earlier process of
// the same id, which the sweep leaves as this one's) gives way to the next.
// Invalid, with GetLastError, on failure: ERROR_OPERATION_ABORTED once the
// process is ending.
UniqueHandle createTemporaryBeside(const std::filesystem::path& target, unsigned long share,
                                   std::filesystem::path& made, std::unique_ptr<TemporaryFileEntry>& entry);
#else
void sweepLeftoverTemporaryFiles(int folderFd) noexcept;
#endif

}  // namespace dos
