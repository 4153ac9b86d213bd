/*
 * Reads, stages, commits and removes the files of one folder through Win32 handles, and translates
 * sizes, times, attributes and errors to the volume's terms. A reader opens a name below the root
 * and hands out a file with its facts fixed at that moment. A writer stages new content in
 * replacement files, and its commit flushes them all before it moves the first into place. Names
 * given to the writer pass through pathOf, which refuses those that could lead out of the folder.
 * Where the root does not follow links, a link is treated as a name of its own.
 */
#include "host_files_win32.h"

#include <algorithm>

#include "dos_error.h"
#include "dos_host_errors.h"
#include "durable_replace_win32.h"
#include "wide_text.h"
#include "windows_host_errors.h"

namespace dos {

namespace {

// 100 ns ticks between 1601-01-01, where FILETIME counts from, and 1970-01-01.
constexpr std::int64_t unixEpochTicks = 116'444'736'000'000'000;

// FILETIME comes in two 32-bit halves, joined here to one tick count and shifted to 1970.
timespec timeOf(const FILETIME& time) {
  std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) - unixEpochTicks;
  std::int64_t seconds = ticks / 10'000'000, rest = ticks % 10'000'000;
  // Division rounds toward zero, but tv_nsec may not be negative. One tick before 1970 gives 0
  // seconds and rest -1, which becomes -1 second and 9,999,999 ticks, or 999,999,900 ns.
  if (rest < 0) {
    rest += 10'000'000;
    --seconds;
  }
  return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

constexpr DWORD reparsePoint = FILE_ATTRIBUTE_REPARSE_POINT;

// The writer's commit casts every staged file to this type without a check, so it must be given
// files that came from stage().
class HostStagedFile : public StagedFile {
 public:
  explicit HostStagedFile(std::filesystem::path target) : file_(std::move(target)) {}

  void write(const char* data, std::size_t size) override { file_.writeAll(data, size); }
  void narrowPermissions(mode_t allowed) override {
    // Of the mode bits just the owner's write bit has a counterpart here: 0444 sets the attribute,
    // 0644 changes nothing. The attribute is never cleared.
    if ((allowed & 0200) == 0) file_.makeReadOnly();
  }
  void finish(const FileFacts* timesOf) override {
    if (timesOf) file_.setTimes(fileTimeOf(timesOf->accessed), fileTimeOf(timesOf->modified));
  }
  ReplacementFile& file() { return file_; }

 private:
  ReplacementFile file_;
};

}  // namespace

// The inverse of timeOf, except that what is less than a tick is dropped: 1 s and 250 ns become
// 10,000,002 ticks after 1970.
FILETIME fileTimeOf(const timespec& time) {
  std::int64_t ticks = static_cast<std::int64_t>(time.tv_sec) * 10'000'000 + time.tv_nsec / 100 + unixEpochTicks;
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  out.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return out;
}

FileFacts factsOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) {
  FileFacts facts;
  facts.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  FILE_STANDARD_INFO standard{};
  // If the query fails, the file's size stands in for the space it takes.
  facts.allocated = ::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)
                        ? static_cast<std::uint64_t>(standard.AllocationSize.QuadPart)
                        : facts.size;
  facts.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  facts.accessed = timeOf(info.ftLastAccessTime);
  facts.modified = timeOf(info.ftLastWriteTime);
  // Volume and file index together identify the file, so two hard links to it give the same
  // identity.
  facts.identity = {info.dwVolumeSerialNumber,
                    static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return facts;
}

std::uint64_t freeBytesIn(const std::wstring& folder) {
  ULARGE_INTEGER available{};
  // GetDiskFreeSpaceExW wants a trailing backslash on a network share. An empty path stays empty,
  // as a lone backslash would mean the current drive's root.
  std::wstring path = folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
  if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr))
    throwWindowsError(::GetLastError(), Access::read);
  return available.QuadPart;
}

std::unique_ptr<ReadFile> HostFolderReader::openFile(const std::string& name) const {
  UniqueHandle file = openBelow(root_, prefix_ + wideFromUtf8(name), GENERIC_READ);
  if (!file.valid()) {
    DWORD code = ::GetLastError();
    if (leadsNowhereWindows(code)) throw DosError(dos_error::fileNotFound);
    throwWindowsError(code, Access::read);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) throwWindowsError(::GetLastError(), Access::read);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw DosError(dos_error::fileNotFound);
  // A device or pipe can open like a file, but is not one on a disk.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) throw DosError(dos_error::fileNotFound);
  FileFacts facts = factsOf(file.get(), info);
  return std::make_unique<HostReadFile>(std::move(file), facts);
}

std::size_t HostReadFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  OVERLAPPED at{};
  // The position travels with the call, so no seek is needed. Offset 0x100000005 is split into 5
  // and 1.
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // ReadFile takes a 32-bit count. The cap of 1 GiB keeps a larger size from being cut to its low
  // bits; the caller sees a short read and must ask again, as readThroughBuffer does.
  if (!::ReadFile(file_.get(), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &got, &at)) {
    DWORD code = ::GetLastError();
    // With an explicit offset, a read at or past the end fails with this code. Zero bytes is how
    // readThroughBuffer learns of the end.
    if (code == ERROR_HANDLE_EOF) return 0;
    throwWindowsError(code, Access::read);
  }
  return got;
}

HostFolderWriter::HostFolderWriter(HostRoot root, std::wstring folder)
    : root_(std::move(root)), folder_(std::move(folder)) {
  sweepLeftoverTemporaryFiles(folder_);
}

std::wstring hostNameInFolder(const std::string& name) {
  std::wstring wide = wideFromUtf8(name);
  if (wide == L"." || wide == L".." || wide.find_first_of(L"\\/:") != std::wstring::npos)
    throw DosError(dos_error::badFileName);
  while (!wide.empty() && (wide.back() == L'.' || wide.back() == L' ')) wide.pop_back();
  // A name of nothing but dots and blanks, such as "...", is empty by now and would mean the
  // folder itself.
  if (wide.empty()) throw DosError(dos_error::badFileName);
  return wide;
}

std::filesystem::path HostFolderWriter::pathOf(const std::string& name) const {
  return std::filesystem::path(folder_) / hostNameInFolder(name);
}

// A new file without its owner's write permission is read-only; an
// existing one keeps its attributes.
std::unique_ptr<StagedFile> HostFolderWriter::stage(const std::string& name, mode_t permissions, bool nameMayExist) {
  std::filesystem::path path = pathOf(name);
  auto file = std::make_unique<HostStagedFile>(path);
  // The lookup is needed just where the name may exist. With permissions 0444, a name not yet
  // taken gives a read-only file; one that exists is left to keep its own attributes.
  if ((permissions & 0200) == 0 && (!nameMayExist || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES))
    file->narrowPermissions(permissions);
  return file;
}

CommitResult HostFolderWriter::commit(std::vector<std::unique_ptr<StagedFile>>& files) {
  CommitResult result;
  try {
    // All files are flushed before the first is moved, so a write error found here leaves every
    // target as it was.
    for (auto& file : files) static_cast<HostStagedFile&>(*file).file().sync();
    for (auto& file : files) {
      static_cast<HostStagedFile&>(*file).file().commit();
      // Counts the files in place: if the third of five fails to move, done is 2, and the first
      // two stay replaced.
      ++result.done;
    }
  } catch (const HostError& failure) {
    result.dosError = failure.number();
    result.hostError = failure.hostError();
  } catch (const DosError& failure) {
    result.dosError = failure.number();
  }
  files.clear();  // removes the temporary files not moved
  return result;
}

std::optional<FileFacts> HostFolderWriter::facts(const std::string& name) const {
  std::filesystem::path path;
  try {
    path = pathOf(name);
  } catch (const DosError&) {
    // A name that cannot be stored here has no file, so the answer is none, not an error.
    return std::nullopt;
  }
  // Asking for attributes alone, and sharing everything, lets this succeed while another program
  // has the file open. Where links are not followed, the link itself is opened, and its reparse
  // attribute rules it out below.
  UniqueHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | (root_.followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                                  nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | reparsePoint)))
    return std::nullopt;
  // Wine opens what a host's link leads to even so: one that leads out is no file here.
  if (!root_.followLinks && !liesBelow(root_, finalPathOf(file.get()))) return std::nullopt;
  return factsOf(file.get(), info);
}

// Wine deletes what a host's link leads to, not the link: a name whose
// open file is another than the name itself is first replaced by an empty
// file of ours (a move replaces the link, as on any host), which then goes.
void HostFolderWriter::remove(const std::string& name) {
  std::filesystem::path path = pathOf(name);
  UniqueHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  std::wstring final = file.valid() ? finalPathOf(file.get()) : L"";
  // Closed before the delete, since a deleted file can keep its name while a handle to it is open.
  file.reset();
  // Compared with the name as pathOf trimmed it, not as it was given. If the open failed, `final`
  // is empty and DeleteFileW reports the error.
  if (!final.empty() && !sameHostPath(final, folder_ + L"\\" + path.filename().native())) {
    ReplacementFile empty(path);
    empty.commit();
  }
  if (!::DeleteFileW(path.c_str())) throwWindowsError(::GetLastError(), Access::write);
}

// A file with the read-only attribute is read-only to DOS, as it is.
void HostFolderWriter::checkReplaceable(const std::string& name) const {
  DWORD attributes = ::GetFileAttributesW(pathOf(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return;  // a new file
    throwWindowsError(code, Access::write);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throwHostError(EISDIR, Access::write);
  // Must come before the read-only test: the link's own attribute does not protect it from being
  // replaced.
  if ((attributes & reparsePoint) && !root_.followLinks) return;  // the link is replaced, not what it leads to
  if (attributes & FILE_ATTRIBUTE_READONLY) throw DosError(dos_error::pathFileAccessError);
}

std::uint64_t HostFolderWriter::freeBytes() const { return freeBytesIn(folder_); }

}  // namespace dos
