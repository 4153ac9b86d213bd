#pragma once
// Opening a path below a drive's root folder on Windows without leaving it,
// the Win32 twin of beneath_open.h: the handle opened follows every
// reparse point on its way (symbolic links, junctions), and its final path
// (GetFinalPathNameByHandleW) must then lie below the root's own final
// path, else the name leads nowhere and the handle is closed. Where the
// file system cannot tell final paths, a stricter walk follows no reparse
// point at all. A drive that follows links (C:) opens paths as they are.
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "unique_handle.h"

namespace dos {

// Said by openBelow() of a name that leads out of the root: the twin of
// EXDEV.
inline constexpr DWORD leftTheRoot = ERROR_NOT_SAME_DEVICE;

struct HostRoot {
  std::filesystem::path path;  // as the drive names it
  std::wstring finalPath;      // after its own reparse points; empty where the system cannot tell
  bool followLinks = false;
};

// The root opened, its final path found where the system can tell. False,
// with GetLastError, when the folder cannot be opened.
bool openHostRoot(const std::filesystem::path& path, bool followLinks, HostRoot& root);

// The path of an open file or folder after every reparse point, in the
// \\?\ form; empty when the system cannot tell.
std::wstring finalPathOf(HANDLE handle);

// CreateFileW of `relative` (host names between backslashes, "" for the
// root itself) below the root, for `access`, with FILE_FLAG_BACKUP_SEMANTICS
// so that folders open too, and every sharing allowed. A part that is ".."
// or holds ':' (a stream) or a slash fails (leftTheRoot, ERROR_INVALID_NAME).
// Invalid, with GetLastError, on failure.
UniqueHandle openBelow(const HostRoot& root, const std::wstring& relative, DWORD access,
                       DWORD disposition = OPEN_EXISTING, DWORD flags = 0);

// Whether two paths are one, as Windows compares names (case aside).
bool sameHostPath(std::wstring_view a, std::wstring_view b);

// Whether `final` is the root's final path or a path below it; true
// where the root's final path is not known.
bool liesBelow(const HostRoot& root, const std::wstring& final);

// A code that says the name leads nowhere, or out of the drive: a file that
// is not there.
bool leadsNowhereWindows(DWORD code);

}  // namespace dos
