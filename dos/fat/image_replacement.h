#pragma once
// The changed copy of a disk image, made beside it: a reflink clone where
// the host file system has them (no data is copied), else a copy of the
// parts that matter, keeping the image's holes. Changes go into the copy;
// the commit flushes it and renames it over the image, so the image is the
// old one or the whole new one after any failure, a full host disk or a
// kill at any moment.
// image_replacement.cpp makes it on POSIX, image_replacement_win32.cpp on
// Windows; the gathering of writes (image_replacement_writes.cpp) is shared.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "fat_medium.h"
#ifdef _WIN32
#include "temporary_files.h"
#include "unique_handle.h"
#else
#include "durable_replace.h"
#endif

namespace dos::fat {

class ImageReplacement {
 public:
  // Byte ranges [from, to) of the image.
  using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

  // Nothing when the image's folder does not let us create the copy (its
  // permissions, a read-only mount): the caller writes in place instead.
  // Without a clone only the ranges `kept` are copied; the rest of the
  // copy is holes, which read as zeros. Throws DosError for any other
  // failure (61 when the host disk is full).
  static std::unique_ptr<ImageReplacement> beside(Medium& image, const Ranges& kept);

  // Removes the copies that killed writers left beside the image, and the
  // other temporary files dead processes left in its folder. Call it
  // holding the image's write lock: no living writer has a copy then.
  static void removeStaleCopies(const Medium& image);

  // Writes into the copy; what follows on from the last write may wait to
  // be written with it, at the latest by the commit.
  void write(std::uint64_t offset, const void* data, std::size_t size);
  // Flush, rename over the image, flush the folder. Throws DosError. On
  // Windows the image's own handle is closed first.
  void commit();
  bool cloned() const { return cloned_; }

#ifdef _WIN32
  ~ImageReplacement();  // removes the copy unless committed
#endif
  ImageReplacement(const ImageReplacement&) = delete;
  ImageReplacement& operator=(const ImageReplacement&) = delete;

 private:
#ifdef _WIN32
  ImageReplacement(Medium& image, std::filesystem::path copy, UniqueHandle file);
#else
  ImageReplacement(Medium& image, std::unique_ptr<ReplacementFile> file);
#endif
  void copyContent(const Ranges& kept);
  void writeCopy(std::uint64_t offset, const void* data, std::size_t size);

  // Not const: on Windows the commit closes it, as no file open elsewhere
  // can be renamed over there.
  Medium& image_;
#ifdef _WIN32
  std::filesystem::path copyPath_;
  std::unique_ptr<TemporaryFileEntry> registered_;
  UniqueHandle file_;
  bool committed_ = false;
#else
  std::unique_ptr<ReplacementFile> file_;
#endif
  bool cloned_ = false;
  void writeGathered();
  std::vector<char> gathered_;  // written next, from gatheredAt_ on
  std::uint64_t gatheredAt_ = 0;
};

#ifndef _WIN32
// A file written beside the image for it (its copy, its journal) flushed,
// renamed into place and its folder flushed, the image's beforeWrite run
// before each step. Throws DosError.
void putInPlace(const Medium& image, ReplacementFile& file, const char* what);
#endif

}  // namespace dos::fat
