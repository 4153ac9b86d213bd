// The journal's file on Windows: written under a hidden temporary name
// beside the image (createTemporaryBeside), flushed, and moved into place
// with MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk;
// in the registry of temporary files while it is one.
#include <windows.h>

#include "fat_error.h"
#include "fat_journal.h"

namespace dos::fat {

std::unique_ptr<JournalFile> JournalFile::create(const Medium& image) {
  std::filesystem::path temporary;
  std::unique_ptr<TemporaryFileEntry> registered;
  UniqueHandle file = createTemporaryBeside(journalPathFor(image.path()), 0, temporary, registered);
  if (!file.valid()) {
    // Read at once, before another Windows call can replace the error code.
    DWORD code = ::GetLastError();
    if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) return nullptr;  // write in order
    throwWindowsMediumError(code, true, "create journal");
  }
  std::unique_ptr<JournalFile> journal(new JournalFile(image, std::move(temporary), std::move(file)));
  journal->registered_ = std::move(registered);
  return journal;
}

// Only fills the buffer with the header; nothing reaches the file yet. The image is kept by
// reference and must outlive the journal.
JournalFile::JournalFile(const Medium& image, std::filesystem::path temporary, UniqueHandle file)
    : image_(image), temporary_(std::move(temporary)), file_(std::move(file)) {
  begin();
}

JournalFile::~JournalFile() {
  if (committed_) return;
  // Closed first, since Windows refuses to delete a file held open without delete sharing.
  file_.reset();
  ::DeleteFileW(temporary_.c_str());
  registered_.reset();  // after the file is gone, so the registry never misses it
}

// Hashes before clearing, as dropped bytes could not be hashed later. hashed_ is an index into the
// buffer, so it returns to 0 with it, while written_ keeps the file position.
void JournalFile::writeBuffered() {
  if (buffer_.empty()) return;
  hashBuffered();
  image_.beforeWrite();
  writeAllAt(file_.get(), written_, buffer_.data(), buffer_.size());
  written_ += buffer_.size();
  buffer_.clear();
  hashed_ = 0;
}

// The contents are flushed before the move, so the journal's final name never stands for data
// still in the cache. The handle is closed here, so nothing can be added afterwards.
void JournalFile::commit(const JournalRecords& overwrites) {
  addEnd(overwrites);
  writeBuffered();
  image_.beforeWrite();
  if (!::FlushFileBuffers(file_.get())) throwWindowsMediumError(::GetLastError(), true, "write journal");
  file_.reset();
  image_.beforeWrite();
  if (!::MoveFileExW(temporary_.c_str(), journalPathFor(image_.path()).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throwWindowsMediumError(::GetLastError(), true, "write journal");
  // Set only once the move has succeeded: an exception from any earlier step leaves it false, and
  // the destructor deletes the temporary file.
  committed_ = true;
  registered_.reset();
}

std::optional<JournalRecords> readJournal(const std::filesystem::path& image, std::uint64_t imageSize) {
  UniqueHandle file(::CreateFileW(journalPathFor(image).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  // Checked before the buffer is allocated, so an oversized file costs no memory; a negative size
  // would become huge in the cast and fail too.
  if (!::GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) > maxJournalSize(imageSize))
    return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD n = 0;
    // ReadFile takes a 32-bit count, so large journals are read in pieces of at most 1 GiB: 2.5
    // GiB takes at least three reads. Zero bytes read means the file ended before its reported
    // size.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::ReadFile(file.get(), bytes.data() + done, chunk, &n, nullptr) || n == 0) return std::nullopt;
    done += n;
  }
  return parseJournal(bytes, imageSize);
}

void removeJournal(const std::filesystem::path& image) noexcept { ::DeleteFileW(journalPathFor(image).c_str()); }

}  // namespace dos::fat
