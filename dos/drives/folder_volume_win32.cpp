// A host folder as a drive on Windows. Listings come from FindFirstFileExW,
// each entry by the name DOS sees it by (folder_listing_win32.h). On a
// diskette drive every path stays below its folder (beneath_open_win32.h):
// a link that leads out of it is a name that is not there, in the listing
// too.
#include <windows.h>

#include "dos_entries.h"
#include "dos_error.h"
#include "folder_listing_win32.h"
#include "folder_volume.h"
#include "host_files_win32.h"
#include "wide_text.h"
#include "windows_host_errors.h"

namespace dos {

namespace {

std::wstring joined(const FolderPath& folder) {
  std::wstring path;
  for (const std::string& part : folder) path += (path.empty() ? L"" : L"\\") + wideFromUtf8(part);
  return path;
}

std::wstring joined(const FolderPath& folder, const std::wstring& name) {
  return folder.empty() ? name : joined(folder) + L"\\" + name;
}

HostRoot openRoot(const std::filesystem::path& path, bool followLinks) {
  if (path.empty()) throw DosError(dos_error::diskNotReady);
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY)
      throw DosError(dos_error::diskNotReady);
    throwWindowsError(code, Access::read);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) throw DosError(dos_error::deviceIoError);
  HostRoot root;
  if (!openHostRoot(path, followLinks, root)) throwWindowsError(::GetLastError(), Access::read);
  return root;
}

// A folder of the drive below the root, by its final path: 76 where none
// is, else the host's error as the DOS error of `access`.
std::wstring openFolder(const HostRoot& root, const FolderPath& folder, Access access) {
  UniqueHandle handle = openBelow(root, joined(folder), 0);
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle.valid() && ::GetFileInformationByHandle(handle.get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    throw DosError(dos_error::pathNotFound);
  if (!handle.valid()) {
    DWORD code = ::GetLastError();
    if (leadsNowhereWindows(code)) throw DosError(dos_error::pathNotFound);
    throwWindowsError(code, access);
  }
  std::wstring final = finalPathOf(handle.get());
  if (final.empty()) return root.path / joined(folder);
  return final;
}

// What a listed name leads to: a file or folder below the root (or
// anywhere, where the drive follows links), or nothing DOS sees. One that
// cannot be opened for another reason than where it leads (in use) is
// what the listing says.
bool leadsToFileOrFolder(const HostRoot& root, const std::wstring& relative, bool& isFolder) {
  UniqueHandle handle = openBelow(root, relative, 0);
  if (!handle.valid()) return !leadsNowhereWindows(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) return true;
  isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return isFolder || ::GetFileType(handle.get()) == FILE_TYPE_DISK;
}

}  // namespace

void FolderVolume::checkReady() const { openRoot(root_, followLinks_); }

bool FolderVolume::isFolder(const FolderPath& folder) const {
  HostRoot root = openRoot(root_, followLinks_);
  UniqueHandle handle = openBelow(root, joined(folder), 0);
  BY_HANDLE_FILE_INFORMATION info{};
  return handle.valid() && ::GetFileInformationByHandle(handle.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<DosEntry> FolderVolume::entries(const FolderPath& folder) const {
  HostRoot root = openRoot(root_, followLinks_);
  std::wstring path = openFolder(root, folder, Access::read);
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((std::filesystem::path(path) / L"*").c_str(), FindExInfoStandard, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  DosEntryCollector seen;
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return seen.take();  // an empty drive root
    throwWindowsError(code, Access::read);
  }
  do {
    std::wstring name = dosVisibleName(found);
    if (name.empty()) continue;
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool visible = true;
    // Wine shows a host's link to a file as the file itself, so on a drive
    // that stays inside each name is followed to see where it leads.
    if (!root.followLinks || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      visible = leadsToFileOrFolder(root, joined(folder, found.cFileName), isFolder);
    if (visible) seen.add(utf8FromWide(name), isFolder);
  } while (::FindNextFileW(search, &found));
  DWORD code = ::GetLastError();
  ::FindClose(search);
  if (code != ERROR_NO_MORE_FILES) throwWindowsError(code, Access::read);
  return seen.take();
}

std::unique_ptr<FolderReader> FolderVolume::openForReading(const FolderPath& folder) const {
  return std::make_unique<HostFolderReader>(openRoot(root_, followLinks_), folder.empty() ? L"" : joined(folder) + L"\\");
}

void FolderVolume::makeFolder(const FolderPath& parent, const std::string& name) {
  std::wstring folder = openFolder(openRoot(root_, followLinks_), parent, Access::write);
  if (!::CreateDirectoryW((std::filesystem::path(folder) / hostNameInFolder(name)).c_str(), nullptr))
    throwWindowsError(::GetLastError(), Access::write);
}

std::unique_ptr<FolderWriter> FolderVolume::openForWriting(const FolderPath& folder) {
  HostRoot root = openRoot(root_, followLinks_);
  std::wstring path = openFolder(root, folder, Access::write);
  return std::make_unique<HostFolderWriter>(std::move(root), std::move(path));
}

std::uint64_t FolderVolume::freeBytes(const FolderPath& folder) const {
  return freeBytesIn(openFolder(openRoot(root_, followLinks_), folder, Access::read));
}

}  // namespace dos
