// The FAT medium on Windows: an image file, or a raw diskette drive named
// as the Win32 device namespace has it (\\.\A:), through the wide API.
#include "fat_medium.h"

#include <windows.h>
#include <winioctl.h>

#include <optional>
#include <string>

#include "fat_error.h"
#include "fat_journal.h"
#include "windows_host_errors.h"

namespace dos::fat {

void throwWindowsMediumError(unsigned long code, bool writing, const char* what) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_INVALID_DRIVE:
      throw DosError(dos_error::diskNotReady, what);  // no image file, no diskette in the drive
    case ERROR_FILE_TOO_LARGE:
      throw DosError(dos_error::diskFull, what);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      if (writing) throw DosError(dos_error::permissionDenied, what);  // in use by another program
      break;
    default:
      break;
  }
  throw DosError(dosErrorFromWindows(code, writing ? Access::write : Access::read), what);
}

namespace {

[[noreturn]] void throwLastError(bool writing, const char* what) {
  throwWindowsMediumError(::GetLastError(), writing, what);
}

// \\.\A: and its kin: a device, not a file of a file system.
bool isDevicePath(const std::wstring& path) { return path.rfind(L"\\\\.\\", 0) == 0; }

BY_HANDLE_FILE_INFORMATION fileInformation(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) throwLastError(false, "open medium");
  return info;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// One ReadFile or WriteFile moves at most so many bytes.
constexpr std::size_t maxTransfer = 1u << 30;

}  // namespace

namespace {

// A writer locks one byte far past any end of file: other writers (another
// COPY, an emulator of ours) find it taken, and since no data lies there
// readers are not kept out, as with the advisory lock on POSIX. Windows'
// byte-range locks are mandatory, so a lock on the data would be.
constexpr DWORD lockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD lockOffsetLow = 0xFFFFFFF0;

}  // namespace

bool lockForWriting(void* handle) {
  OVERLAPPED at{};
  at.Offset = lockOffsetLow;
  at.OffsetHigh = lockOffsetHigh;
  return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

Medium::Medium(const std::filesystem::path& path, bool writable, std::function<void()> beforeWrite)
    : writable_(writable), beforeWrite_(std::move(beforeWrite)) {
  if (isDevicePath(path.native())) {
    path_ = path;
    kind_ = Kind::blockDevice;
  } else {
    std::error_code error;
    path_ = std::filesystem::canonical(path, error);
    if (error) throw DosError(dos_error::diskNotReady, "open medium");
  }
  DWORD access = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
  // Others may read the image while we write it; the commit renames its
  // replacement over it, which needs FILE_SHARE_DELETE on every handle.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE | (writable ? 0 : FILE_SHARE_WRITE);
  if (kind_ == Kind::blockDevice) share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (kind_ == Kind::imageFile) {
    DWORD attributes = ::GetFileAttributesW(path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throwLastError(false, "open medium");
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throwCorrupt("neither an image file nor a block device");
    // A write-protect tab: an image with the read-only attribute stays unwritten.
    if (writable && (attributes & FILE_ATTRIBUTE_READONLY))
      throw DosError(dos_error::permissionDenied, "image file has no write permission");
  }
  handle_.reset(::CreateFileW(path_.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle_.valid()) throwLastError(writable, "open medium");
  if (kind_ == Kind::imageFile) {
    openImage();
    recoverJournal();
  } else {
    checkDevice();
  }
}

// A second handle of the image to finish a commit through, with our lock;
// none when it may not be written or another writer has it.
UniqueHandle Medium::openToFinish() const {
  DWORD attributes = ::GetFileAttributesW(path_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return {};
  UniqueHandle other(::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!other.valid() || !lockForWriting(other.get())) return {};
  return other;
}

// As on POSIX (fat_medium.cpp): an unfinished commit is finished where we
// may write the image, else read as finished; a journal of which nothing
// reached the image, or a stale one, is dropped.
void Medium::recoverJournal() {
  std::optional<JournalRecords> records = readJournal(path_, size_);
  if (!records) return;
  bool finish = commitToFinish(*records, [this](std::uint64_t offset, void* buffer, std::size_t size) {
    read(offset, buffer, size);
  });
  UniqueHandle other;
  HANDLE writer = writable_ ? handle_.get() : (other = openToFinish()).get();
  if (writer == INVALID_HANDLE_VALUE || writer == nullptr) {
    if (finish)
      for (JournalRecord& record : *records) overlay_[record.offset] = std::move(record.after);
    return;
  }
  if (finish)
    for (const JournalRecord& record : *records) writeAllAt(writer, record.offset, record.after.data(), record.after.size());
  if (finish && !::FlushFileBuffers(writer)) throwLastError(true, "finish the last commit");
  removeJournal(path_);
}

// The image opened, and to write locked: the same file the path names
// once the lock is held, else it was renamed over meanwhile.
void Medium::openImage() {
  if (writable_ && !lockForWriting(handle_.get()))
    throw DosError(dos_error::permissionDenied, "medium is locked by another program");
  BY_HANDLE_FILE_INFORMATION opened = fileInformation(handle_.get());
  if (writable_) {
    UniqueHandle named(::CreateFileW(path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!named.valid() || !sameFile(fileInformation(named.get()), opened)) throwCorrupt("medium keeps changing");
  }
  links_ = opened.nNumberOfLinks;
  size_ = (static_cast<std::uint64_t>(opened.nFileSizeHigh) << 32) | opened.nFileSizeLow;
}

// The size of the diskette in the drive, and its write-protect tab.
void Medium::checkDevice() {
  GET_LENGTH_INFORMATION length{};
  DWORD returned = 0;
  if (!::DeviceIoControl(handle_.get(), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length, &returned,
                         nullptr))
    throwLastError(false, "open medium");
  size_ = static_cast<std::uint64_t>(length.Length.QuadPart);
  if (writable_ && !::DeviceIoControl(handle_.get(), IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0, &returned, nullptr))
    throw DosError(dos_error::permissionDenied, "read-only device");
  if (size_ == 0) throw DosError(dos_error::diskNotReady, "no medium in the device");
}

void Medium::read(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (offset > size_ || size > size_ - offset) throwCorrupt("read outside the medium");
  const std::uint64_t begin = offset;
  const std::size_t wanted = size;
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    OVERLAPPED position = at(offset);
    DWORD n = 0;
    if (!::ReadFile(handle_.get(), out, static_cast<DWORD>(std::min(size, maxTransfer)), &n, &position)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) throwCorrupt("medium is shorter than it was");
      throwLastError(false, "read medium");
    }
    if (n == 0) throwCorrupt("medium is shorter than it was");
    out += n;
    offset += n;
    size -= n;
  }
  if (!overlay_.empty()) overlay(begin, static_cast<char*>(buffer), wanted);
}

void Medium::write(std::uint64_t offset, const void* data, std::size_t size) {
  if (offset > size_ || size > size_ - offset) throwCorrupt("write outside the medium");
  beforeWrite();
  writeAllAt(handle_.get(), offset, data, size);
}

void writeAllAt(void* handle, std::uint64_t offset, const void* data, std::size_t size) {
  const auto* in = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED position = at(offset);
    DWORD n = 0;
    if (!::WriteFile(handle, in, static_cast<DWORD>(std::min(size, maxTransfer)), &n, &position))
      throwLastError(true, "write medium");
    if (n == 0) throwWindowsMediumError(ERROR_DISK_FULL, true, "write medium");
    in += n;
    offset += n;
    size -= n;
  }
}

// A writable image's handle shares no writing: Windows itself refuses the
// open while another program has the image open to write, and keeps
// others from opening it to write while we have it. A device's handle
// shares writing, and another writer there is not seen.
void Medium::refuseOtherWriters() const {}

// Only a sparse file (FILE_ATTRIBUTE_SPARSE_FILE) has holes on Windows;
// there the bytes are written back as they are, which allocates them.
void Medium::reserve(std::uint64_t offset, std::size_t size) {
  BY_HANDLE_FILE_INFORMATION info = fileInformation(handle_.get());
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE)) return;
  std::vector<char> bytes(size);
  read(offset, bytes.data(), size);
  writeAllAt(handle_.get(), offset, bytes.data(), size);
}

void Medium::sync() {
  beforeWrite();
  if (!::FlushFileBuffers(handle_.get())) throwLastError(true, "flush medium");
}

}  // namespace dos::fat
