#pragma once
// The write-ahead journal of an image file that is changed in place. It
// lies beside the image (".NAME.mlog-journal") and holds all a commit
// writes: the new data that goes into free clusters, streamed in as it is
// written there, and each sector to be overwritten where an entry may
// reach it (the boot area, the FATs, folders, the clusters of a file
// replaced in its own room) with its content before and after. Written
// and flushed before any such sector of the image is touched (on POSIX
// under its own name from the start, on Windows under a temporary one
// moved into place); the image is flushed before the journal goes.
//
// A commit of much new data keeps the data out of the journal (and drops
// what it had of it) and flushes it in the image before the journal is
// written instead.
//
// A journal whose end or hash is not whole is torn: no sector was
// overwritten for it, and it is removed unplayed. A whole journal beside
// an image means a commit that did not end, or one whose journal's
// removal a power loss undid (which played again writes what the image
// holds). Its
// overwritten sectors then all hold their content before or after it:
// none after, and the image is still the old one (the journal is
// dropped); some after, and writing everything again ends the commit. A
// sector that holds neither means another program has changed the image
// since: the journal is stale and is dropped.
//
// Format (numbers little-endian): "MLOGJRN2" and the image's size (8
// bytes); then entries, each a tag byte: 'D' new data, its offset (8),
// length (4) and bytes; 'O' an overwrite, its offset (8), length (4), the
// bytes before and the bytes after; 'E' the end, followed by the 64-bit
// FNV-1a hash of everything before it.
//
// The format is written and read in fat_journal_format.cpp; the journal's
// file is the host's (fat_journal.cpp on POSIX, fat_journal_win32.cpp on
// Windows).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "fat_medium.h"
#ifdef _WIN32
#include "temporary_files.h"
#include "unique_handle.h"
#else
#include <string>

#include "unique_fd.h"
#endif

namespace dos::fat {

struct JournalRecord {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> before, after;  // new data has no before
  bool newData = false;
};
using JournalRecords = std::vector<JournalRecord>;

std::filesystem::path journalPathFor(const std::filesystem::path& image);

// A journal being written for the image, its file made at the first change
// so that a folder that refuses it is known before anything is written.
class JournalFile {
 public:
  // Nothing when the image's folder does not let us create files (its
  // permissions, a read-only mount): the caller writes in order instead.
  // Throws DosError for any other failure.
  static std::unique_ptr<JournalFile> create(const Medium& image);

  // New data the caller writes into free clusters of the image. Past a
  // little of it the rest stays out (writing it twice would cost more
  // than a flush): then the caller flushes the image before the commit.
  void addData(std::uint64_t offset, const void* data, std::size_t size);
  bool holdsAllData() const { return dataAdded_ <= maxData; }
  static constexpr std::uint64_t maxData = 128u << 10;
  // Adds the overwrites and the end, renames the journal into place and
  // flushes it. Throws DosError (25 for a full host disk).
  void commit(const JournalRecords& overwrites);

 private:
#ifdef _WIN32
  JournalFile(const Medium& image, std::filesystem::path temporary, UniqueHandle file);
#else
  JournalFile(const Medium& image, UniqueFd folder, std::string name);
#endif
  void begin();                                  // the magic and the image's size
  void addEnd(const JournalRecords& overwrites);  // the overwrites, the end and its hash
  void add(const void* data, std::size_t size);
  void add(std::uint64_t value, int bytes);
  void writeBuffered();  // hashes what it writes
  void hashBuffered();

  const Medium& image_;
#ifdef _WIN32
  std::filesystem::path temporary_;
  std::unique_ptr<TemporaryFileEntry> registered_;
  UniqueHandle file_;
  bool committed_ = false;

 public:
  ~JournalFile();  // removes the temporary file unless committed

 private:
#else
  UniqueFd folder_;
  std::string name_;
  UniqueFd file_;
  bool committed_ = false;

 public:
  ~JournalFile();  // removes the file unless committed

 private:
#endif
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  std::uint64_t dataAdded_ = 0;
  std::uint64_t hash_;
  std::size_t hashed_ = 0;  // of buffer_
};

// The records of the journal beside the image, in order, when there is a
// whole one for an image of that size; nothing when there is none, or it
// is torn or foreign.
std::optional<JournalRecords> readJournal(const std::filesystem::path& image, std::uint64_t imageSize);
// The records of a journal's bytes, as readJournal reads them.
std::optional<JournalRecords> parseJournal(const std::vector<std::uint8_t>& bytes, std::uint64_t imageSize);
// A journal at most this long is read: every byte of the image twice.
inline std::uint64_t maxJournalSize(std::uint64_t imageSize) { return 2 * imageSize + (1u << 20); }
// Whether any file, whole journal or not, has the journal's name.
bool journalBeside(const std::filesystem::path& image);
void removeJournal(const std::filesystem::path& image) noexcept;
// Whether a journal's commit is to be finished over the image: some of its
// overwrites have reached it, and no place holds bytes that are neither its
// old nor its new ones (else the journal is stale: the image changed since).
// `read` reads the image's bytes at an offset.
bool commitToFinish(const JournalRecords& records,
                    const std::function<void(std::uint64_t offset, void* buffer, std::size_t size)>& read);

}  // namespace dos::fat
