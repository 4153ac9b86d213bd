#pragma once
// The write-ahead journal of an image file that is changed in place: the
// sectors a commit is about to overwrite where an entry may reach them
// (the boot area, the FATs, folders, the clusters of files being
// replaced), each with its content before and after. It lies in a hidden
// file beside the image (".NAME.mlog-journal"), written whole under a
// temporary name, flushed and renamed into place, its folder flushed,
// before the image is touched; the image is flushed before it goes.
//
// So a journal beside an image means a commit that did not end, and every
// record's sectors hold their content before or after it: writing the
// afters ends the commit. The journal also holds a hash of each run of new
// data the commit wrote into free clusters before it. A record whose
// sectors hold neither content, or new data that is not there, means the
// image has been changed since (by another program, or put back from a
// copy): the journal is stale and is dropped.
//
// Format (every number little-endian): "MLOGJRN1"; the image's size (8
// bytes); the record count (4); per record its offset (8), its length (4),
// the bytes before and the bytes after; the count of data runs (4); per run
// its offset (8), length (8) and hash (8); last the hash (8) of all that
// precedes it. The hash is 64-bit FNV-1a.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "durable_replace.h"
#include "fat_medium.h"

namespace dos::fat {

struct JournalRecord {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> before, after;
};
using JournalRecords = std::vector<JournalRecord>;

// A run of new data written into free clusters before the journal.
struct JournalDataRun {
  std::uint64_t offset = 0, length = 0, hash = 0;
};
using JournalDataRuns = std::vector<JournalDataRun>;

std::uint64_t journalHash(const std::uint8_t* data, std::size_t size);

struct Journal {
  JournalRecords records;
  JournalDataRuns data;
};

std::filesystem::path journalPathFor(const std::filesystem::path& image);

// A journal about to be written for the image, its file made early so that
// a folder that refuses it is known before anything is written.
class JournalFile {
 public:
  // Nothing when the image's folder does not let us create files (its
  // permissions, a read-only mount): the caller writes in order instead.
  // Throws DosError for any other failure.
  static std::unique_ptr<JournalFile> create(const Medium& image);

  // Writes the records, flushes them and renames the journal into place,
  // then flushes the folder. Throws DosError (25 for a full host disk).
  void commit(const Journal& journal);

 private:
  JournalFile(const Medium& image, std::unique_ptr<ReplacementFile> file) : image_(image), file_(std::move(file)) {}

  const Medium& image_;
  std::unique_ptr<ReplacementFile> file_;
};

// The journal beside the image, when there is a whole one for an image of
// that size; nothing when there is none, or it is torn or foreign.
std::optional<Journal> readJournal(const std::filesystem::path& image, std::uint64_t imageSize);
void removeJournal(const std::filesystem::path& image) noexcept;

}  // namespace dos::fat
