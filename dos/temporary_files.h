#pragma once
// The hidden temporary files beside their targets (".NAME.mlog-PID-N"):
// their names, a registry of those this process has in being, so that a
// signal that ends it can remove them, and the sweep of those that a
// process which no longer exists left behind.
#include <string>

namespace dos {

// The temporary name for `name` in a folder, unique in this process.
std::string temporaryNameFor(const std::string& name);

// Keeps one temporary file in the registry while it lives. Register before
// the file is made and drop after it is renamed or removed, so that the
// registry never misses a file that exists.
class TemporaryFileEntry {
 public:
  TemporaryFileEntry(int folderFd, const std::string& name);
  ~TemporaryFileEntry();
  TemporaryFileEntry(const TemporaryFileEntry&) = delete;
  TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

 private:
  struct Slot* slot_;
};

// Removes every registered temporary file. Async-signal-safe (atomic loads
// and unlinkat only), for the handler of a signal that ends the process,
// which calls it before the process goes.
void removeTemporaryFilesNow() noexcept;

// Removes from the folder the temporary files of processes that no longer
// exist. Errors are ignored: this only tidies.
void sweepLeftoverTemporaryFiles(int folderFd) noexcept;

}  // namespace dos
