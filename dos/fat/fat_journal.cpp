#include "fat_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "fat_error.h"
#include "unique_fd.h"

namespace dos::fat {

std::unique_ptr<JournalFile> JournalFile::create(const Medium& image) {
  std::unique_ptr<ReplacementFile> file;
  try {
    file = std::make_unique<ReplacementFile>(journalPathFor(image.path()));
  } catch (const std::system_error& error) {
    int e = error.code().value();
    if (e == EACCES || e == EPERM || e == EROFS) return nullptr;
    throwHostError(e, true, "create journal");
  }
  return std::unique_ptr<JournalFile>(new JournalFile(image, std::move(file)));
}

JournalFile::JournalFile(const Medium& image, std::unique_ptr<ReplacementFile> file)
    : image_(image), file_(std::move(file)) {
  begin();
}

void JournalFile::writeBuffered() {
  if (buffer_.empty()) return;
  image_.beforeWrite();
  writeAllAt(file_->fd(), written_, buffer_.data(), buffer_.size());
  written_ += buffer_.size();
  buffer_.clear();
}

void JournalFile::commit(const JournalRecords& overwrites) {
  addEnd(overwrites);
  writeBuffered();
  try {
    image_.beforeWrite();
    file_->commit();
    // The flush of the renamed file makes its new name durable too.
    UniqueFd renamed(::open(journalPathFor(image_.path()).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!renamed.valid()) throwErrno("open journal");
    image_.beforeWrite();
    if (::fsync(renamed.get()) != 0) throwErrno("fsync journal");
  } catch (const std::system_error& error) {
    throwHostError(error.code().value(), true, "write journal");
  }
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
