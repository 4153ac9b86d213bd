// The journal's file on POSIX: written under its own name from the start
// and flushed once. It needs no temporary name and no rename: until its
// end and hash are whole it is torn, which the next open discards like no
// journal at all (fat_journal_format.cpp), and no sector of the image is
// overwritten before its flush has returned. It is not in the registry of
// temporary files that a signal ending the process removes: that removal
// may run on another thread and land after the flush, taking a journal
// whose commit is under way. What an ending leaves, torn or whole with
// nothing overwritten, the next open removes.
#include "fat_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "fat_error.h"

namespace dos::fat {

std::unique_ptr<JournalFile> JournalFile::create(const Medium& image) {
  std::filesystem::path path = journalPathFor(image.path());
  auto refused = [](int e) { return e == EACCES || e == EPERM || e == EROFS; };  // write in order instead
  UniqueFd folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    if (refused(errno)) return nullptr;
    throwHostError(errno, true, "create journal");
  }
  std::unique_ptr<JournalFile> journal(new JournalFile(image, std::move(folder), path.filename().string()));
  // A file there now is a torn or foreign journal (a whole one was finished
  // or dropped when the image was opened, under the lock we hold): it goes,
  // and ours is made anew rather than truncating what may be a link to
  // another file.
  ::unlinkat(journal->folder_.get(), journal->name_.c_str(), 0);
  journal->file_.reset(
      ::openat(journal->folder_.get(), journal->name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!journal->file_.valid()) {
    int e = errno;
    journal->committed_ = true;  // nothing of ours to remove
    if (refused(e)) return nullptr;
    throwHostError(e, true, "create journal");
  }
  return journal;
}

JournalFile::JournalFile(const Medium& image, UniqueFd folder, std::string name)
    : image_(image), folder_(std::move(folder)), name_(std::move(name)) {
  begin();
}

JournalFile::~JournalFile() {
  if (committed_) return;
  file_.reset();
  ::unlinkat(folder_.get(), name_.c_str(), 0);
}

void JournalFile::writeBuffered() {
  if (buffer_.empty()) return;
  hashBuffered();
  image_.beforeWrite();
  writeAllAt(file_.get(), written_, buffer_.data(), buffer_.size());
  written_ += buffer_.size();
  buffer_.clear();
  hashed_ = 0;
}

// One flush makes the journal durable; on ext4, XFS and btrfs the fsync of
// a new file makes its name in the folder durable with it.
void JournalFile::commit(const JournalRecords& overwrites) {
  addEnd(overwrites);
  writeBuffered();
  image_.beforeWrite();
  if (::fsync(file_.get()) != 0) throwHostError(errno, true, "write journal");
  committed_ = true;
}

std::optional<JournalRecords> readJournal(const std::filesystem::path& image, std::uint64_t imageSize) {
  UniqueFd fd(::open(journalPathFor(image).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return std::nullopt;
  // A journal holds at most every byte of the image twice.
  off_t size = ::lseek(fd.get(), 0, SEEK_END);
  if (size < 0 || static_cast<std::uint64_t>(size) > maxJournalSize(imageSize)) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::pread(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return parseJournal(bytes, imageSize);
}

void removeJournal(const std::filesystem::path& image) noexcept { ::unlink(journalPathFor(image).c_str()); }

}  // namespace dos::fat
