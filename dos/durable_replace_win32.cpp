#include "durable_replace_win32.h"

#include <algorithm>

#include "dos_host_errors.h"
#include "windows_host_errors.h"

namespace dos {

namespace {

// The attributes that the new content keeps of the old file; DOS sets
// the archive bit of every file it writes.
DWORD attributesAfterCommit(const std::filesystem::path& target, bool readOnly) {
  DWORD old = ::GetFileAttributesW(target.c_str());
  DWORD kept = old == INVALID_FILE_ATTRIBUTES ? 0 : old & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  return kept | FILE_ATTRIBUTE_ARCHIVE | (readOnly ? FILE_ATTRIBUTE_READONLY : 0);
}

}  // namespace

void throwLastWriteError() { throwWindowsError(::GetLastError(), Access::write); }

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  file_ = createTemporaryBeside(target_, FILE_SHARE_READ, temporary_, registered_);
  if (!file_.valid()) throwLastWriteError();
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file_.get(), data, chunk, &written, nullptr)) throwLastWriteError();
    data += written;
    size -= written;
  }
}

void ReplacementFile::setTimes(const FILETIME& accessed, const FILETIME& modified) {
  if (!::SetFileTime(file_.get(), nullptr, &accessed, &modified)) throwLastWriteError();
}

void ReplacementFile::sync() {
  if (file_.valid() && !::FlushFileBuffers(file_.get())) throwLastWriteError();
}

void ReplacementFile::closeData() {
  sync();
  file_.reset();
}

void ReplacementFile::commit() {
  closeData();
  // Not hidden from here on: a move that fails hides it again, and the sweep
  // removes one a kill left in between, by its name.
  if (!::SetFileAttributesW(temporary_.c_str(), attributesAfterCommit(target_, readOnly_))) throwLastWriteError();
  if (!::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = ::GetLastError();
    ::SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetLastError(code);
    throwLastWriteError();
  }
  committed_ = true;
  registered_.reset();
}

void ReplacementFile::discard() noexcept {
  if (committed_) return;
  file_.reset();
  if (registered_) {
    ::SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::DeleteFileW(temporary_.c_str());
    registered_.reset();
  }
}

}  // namespace dos
