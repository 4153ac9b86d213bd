#pragma once
// A drive's file system as DOS sees it: folders and regular files, reached
// by the host names of the folders from the drive's root down. COPY, MD,
// IF EXIST, the batch files and the listing reach a drive only through
// these calls, so a drive can be a host folder (folder_volume.h) or any
// other store that answers them. Every call throws DosError with the
// number a DOS program would have met; the calls of one volume may come
// from several threads at once.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos_names.h"

namespace dos {

// Folders below the root by host name, outermost first; empty for the root.
using FolderPath = std::vector<std::string>;

struct DosEntry {
  std::string hostName;
  DosName name;           // "." and ".." have base "." / ".." and no extension
  bool isFolder = false;  // else a regular file: nothing else is visible
  std::string spelling;   // the name in code page 437, in the host name's case
};

// Which file a name leads to, so that a file is never copied onto itself.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileFacts {
  std::uint64_t size = 0;
  std::uint64_t allocated = 0;  // bytes it takes on its disk
  mode_t permissions = 0666;    // read, write and execute bits
  timespec accessed{};
  timespec modified{};
  FileIdentity identity;
};

// A regular file open for reading.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  virtual const FileFacts& facts() const = 0;
  // Up to `size` bytes from `offset`; 0 at the end.
  virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
  // A host descriptor for the kernel's copy between host files, else -1.
  virtual int hostDescriptor() const { return -1; }
};

// A folder open for reading its files.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  // 53 unless `name` is a regular file; opening never waits on a device.
  virtual std::unique_ptr<ReadFile> openFile(const std::string& name) const = 0;
};

// New content for one name, written apart from it; until the commit the
// name keeps what it held, and a staged file dropped uncommitted leaves
// nothing behind.
class StagedFile {
 public:
  virtual ~StagedFile() = default;
  virtual void write(const char* data, std::size_t size) = 0;
  // A host descriptor that may be written in place of write(), else -1.
  virtual int hostDescriptor() const { return -1; }
  // Takes away every permission bit not in `allowed`, from the permissions
  // the file was staged with; nothing on a medium that keeps none.
  virtual void narrowPermissions(mode_t allowed) { static_cast<void>(allowed); }
  // Done writing. The file takes the times of `timesOf`, or the time of the
  // copy when none is given.
  virtual void finish(const FileFacts* timesOf) = 0;
};

struct CommitResult {
  std::size_t done = 0;  // files put in place, in order
  int dosError = 0;      // of the first that failed, 0 when all went in
  int hostError = 0;     // the host's errno behind it, where there is one
};

// A folder open for writing.
class FolderWriter {
 public:
  virtual ~FolderWriter() = default;
  // Content for `name`. A file of that name keeps its permissions; a new
  // one takes `permissions` less the umask. A caller that knows there is no
  // file of that name says so, which saves looking.
  virtual std::unique_ptr<StagedFile> stage(const std::string& name, mode_t permissions, bool nameMayExist) = 0;
  // Puts the files in place, in order, each whole, as durably as a flush of
  // each would. On a failure the rest are dropped.
  virtual CommitResult commit(std::vector<std::unique_ptr<StagedFile>>& files) = 0;
  // The file `name` in the folder, if there is one.
  virtual std::optional<FileFacts> facts(const std::string& name) const = 0;
  virtual void remove(const std::string& name) = 0;
  // Throws when what stands at `name` cannot be replaced: a folder (75), a
  // read-only file (75, as DOS's read-only attribute gives it: on a host
  // folder one without its owner's write bit, or one the user may not
  // write). Anything else is replaced whole.
  virtual void checkReplaceable(const std::string& name) const = 0;
  virtual std::uint64_t freeBytes() const = 0;
  // A medium that takes one write at a time, where files written side by
  // side would only be cut into pieces: COPY then writes them in turn.
  virtual bool oneAtATime() const { return false; }
};

class Volume {
 public:
  virtual ~Volume() = default;
  // 71 when there is no diskette, 57 when it cannot be read.
  virtual void checkReady() const = 0;
  virtual bool isFolder(const FolderPath& folder) const = 0;
  // The folders and regular files DOS can see, without "." and "..": a
  // name that is not 8.3, or that leads nowhere, is left out. A host folder
  // has no order of its own and gives name order; a FAT medium gives the
  // order of its directory, as DOS lists it.
  virtual std::vector<DosEntry> entries(const FolderPath& folder) const = 0;
  virtual std::unique_ptr<FolderReader> openForReading(const FolderPath& folder) const = 0;
  std::unique_ptr<ReadFile> openFile(const FolderPath& folder, const std::string& name) const {
    return openForReading(folder)->openFile(name);
  }
  // The host name a new file or folder of this DOS name (code page 437,
  // case as typed) gets: the name itself, unless the host spells names
  // otherwise.
  virtual std::string hostNameFor(const std::string& dosText) const { return dosText; }
  // The other way: a host name of this volume in code page 437, case kept;
  // a name with a character outside the code page as it is.
  virtual std::string dosSpelling(const std::string& hostName) const { return hostName; }
  // Makes the folder and makes it last.
  virtual void makeFolder(const FolderPath& parent, const std::string& name) = 0;
  virtual std::unique_ptr<FolderWriter> openForWriting(const FolderPath& folder) = 0;
  virtual std::uint64_t freeBytes(const FolderPath& folder) const = 0;
};

}  // namespace dos
