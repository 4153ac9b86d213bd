#pragma once
// A FAT medium on the host: a disk image file or a block device, opened for
// reading or for writing, and read and written only inside its bounds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

// The host's own handle of the open medium (fat_medium.cpp on POSIX,
// fat_medium_win32.cpp on Windows).
#ifdef _WIN32
#include "unique_handle.h"
#else
#include <sys/stat.h>

#include "unique_fd.h"
#endif

namespace dos::fat {

class Medium {
 public:
  enum class Kind { imageFile, blockDevice };

  // Opens the file or device the path names (symbolic links followed). An
  // image whose last commit did not end has its journal (fat_journal.h)
  // replayed here, or where we may not write it, read as replayed.
  // Throws DosError: 71 when there is no image file or no medium in the
  // device; 70 when it is to be written but may not be (no write
  // permission, no write bit on the image, a read-only or mounted device,
  // another program holding a lock on it or having the image open to
  // write); 57 when it is no file or device
  // or cannot be read. `beforeWrite` runs before every write and flush.
  Medium(const std::filesystem::path& path, bool writable, std::function<void()> beforeWrite = {});

  Kind kind() const { return kind_; }
  const std::filesystem::path& path() const { return path_; }  // the resolved one
  std::uint64_t size() const { return size_; }
  bool writable() const { return writable_; }
  bool hasOtherNames() const { return links_ > 1; }  // hard links to the image file
#ifdef _WIN32
  void* handle() const { return handle_.get(); }
#else
  int fd() const { return fd_.get(); }
#endif

  // Throw DosError: 57 for a read or write outside the medium or a failed
  // read; the host's errno as a DOS number for a failed write (25, a
  // device fault, for a full host disk; 70 write protected).
  void read(std::uint64_t offset, void* buffer, std::size_t size) const;
  void write(std::uint64_t offset, const void* data, std::size_t size);
  void sync();
  // Takes the host's room for the bytes (holes in a sparse image) without
  // changing them, so that a later write there cannot find the host disk
  // full. Throws DosError.
  void reserve(std::uint64_t offset, std::size_t size);
  // Throws DosError 70 (in use, as write protected) while another program
  // may write the medium: it holds a flock on it, or a process we can see
  // has it open to write (asked only when a write lease shows that anyone
  // else has it open at all). Its changes or ours would be lost without a
  // word.
  void refuseOtherWriters() const;
  void beforeWrite() const {
    if (beforeWrite_) beforeWrite_();
  }
#ifdef _WIN32
  void close() noexcept { handle_.reset(); }
#else
  void close() noexcept { fd_.reset(); }
#endif

 private:
  void checkDevice();
  void recoverJournal();
  void overlay(std::uint64_t offset, char* buffer, std::size_t size) const;
#ifdef _WIN32
  void openImage();
  UniqueHandle openToFinish() const;
  UniqueHandle handle_;
#else
  bool openNamed(const struct stat& named);
  UniqueFd openToFinish() const;
  UniqueFd fd_;
#endif

  std::filesystem::path path_;
  Kind kind_ = Kind::imageFile;
  std::uint64_t size_ = 0;
  bool writable_ = false;
  unsigned long links_ = 1;
  std::function<void()> beforeWrite_;
  // The sectors an unfinished commit's journal gives, while we may not
  // write them: reads see the image as that commit leaves it.
  std::map<std::uint64_t, std::vector<std::uint8_t>> overlay_;
};

// A failed host call on a medium as a DOS number; a full host disk
// (ENOSPC, EDQUOT, or EFBIG from a file-size limit) is 25, a write fault of
// the drive: the diskette itself may have room.
[[noreturn]] void throwHostError(int error, bool writing, const char* what);

#ifdef _WIN32
// A failed Win32 call on a medium (GetLastError's code), likewise.
[[noreturn]] void throwWindowsMediumError(unsigned long code, bool writing, const char* what);

// Takes the writer's lock of an image (or of its copy): false when another
// writer holds it.
bool lockForWriting(void* handle);

// WriteFile of all the bytes at the offset. Throws DosError.
void writeAllAt(void* handle, std::uint64_t offset, const void* data, std::size_t size);

#else
// pwrite of all the bytes, retried after signals. Throws DosError.
void writeAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size);
#endif

}  // namespace dos::fat
