/*
 * Opens Windows paths relative to a root folder and refuses those that end up outside it.
 * openHostRoot() records the root and its final path; openBelow() then cleans the relative path,
 * opens it and compares the final path of the opened handle with that of the root. If the root has
 * no final path, a walk that refuses reparse points is made before the open instead. With
 * followLinks set, only the check of the path's parts applies. Failures leave their reason in the
 * thread's last error.
 */
#include "beneath_open_win32.h"

#include <vector>

namespace dos {

namespace {

// "" for the root; else the parts checked, backslashes between.
bool checkedParts(const std::wstring& relative, std::wstring& out) {
  // Empty and "." parts vanish, so `a\\.\b` becomes `a\b`. A ".." is refused even where it would
  // stay below the root, as in `a\..\b`.
  out.clear();
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find(L'\\', start);
    if (end == std::wstring::npos) end = relative.size();
    std::wstring part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      ::SetLastError(leftTheRoot);
      return false;
    }
    // A colon could name a drive or a stream, and a slash is a separator to Windows that the split
    // above does not see: `a/../b` would pass as one part.
    if (part.find_first_of(L":/") != std::wstring::npos) {
      ::SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    out += (out.empty() ? L"" : L"\\") + part;
  }
  return true;
}

UniqueHandle openPath(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags) {
  // Backup semantics are what lets CreateFileW open a folder as well as a file.
  return UniqueHandle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, disposition, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Without final paths, the stricter walk that follows no reparse point at
// all: each part below the root must be none, as the file system says.
bool noReparsePointOnTheWay(const std::filesystem::path& root, const std::wstring& parts) {
  std::filesystem::path at = root;
  for (std::size_t start = 0; start < parts.size();) {
    std::size_t end = std::min(parts.find(L'\\', start), parts.size());
    at /= parts.substr(start, end - start);
    start = end + 1;
    DWORD attributes = ::GetFileAttributesW(at.c_str());
    // A part that cannot be queried is let through, since it may be the file about to be created;
    // the open itself reports a missing folder.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  }
  return true;
}

}  // namespace

bool sameHostPath(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::wstring finalPathOf(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    // On success n excludes the final NUL and is below the buffer size; otherwise it is the size
    // needed, and the loop asks again because the path may change in between.
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

bool openHostRoot(const std::filesystem::path& path, bool followLinks, HostRoot& root) {
  UniqueHandle handle = openPath(path, 0, OPEN_EXISTING, 0);
  if (!handle.valid()) return false;
  root.path = path;
  root.followLinks = followLinks;
  // An empty result is kept, not treated as failure: it switches openBelow() to the walk. Trailing
  // backslashes go because liesBelow() expects the separator just after the root's text.
  root.finalPath = finalPathOf(handle.get());
  while (root.finalPath.size() > 1 && root.finalPath.back() == L'\\') root.finalPath.pop_back();
  return true;
}

bool liesBelow(const HostRoot& root, const std::wstring& final) {
  const std::wstring& top = root.finalPath;
  if (top.empty()) return true;  // the walk has seen to it
  if (final.size() < top.size() || !sameHostPath(std::wstring_view(final).substr(0, top.size()), top)) return false;
  // A common prefix is not enough: with root `C:\disk`, `C:\disk2\x` has '2' where the separator
  // must be and is refused.
  return final.size() == top.size() || final[top.size()] == L'\\';
}

UniqueHandle openBelow(const HostRoot& root, const std::wstring& relative, DWORD access, DWORD disposition,
                       DWORD flags) {
  std::wstring parts;
  if (!checkedParts(relative, parts)) return UniqueHandle();
  if (!root.followLinks && root.finalPath.empty() && !noReparsePointOnTheWay(root.path, parts)) {
    ::SetLastError(leftTheRoot);
    return UniqueHandle();
  }
  UniqueHandle handle = openPath(parts.empty() ? root.path : root.path / parts, access, disposition, flags);
  if (!handle.valid() || root.followLinks || root.finalPath.empty()) return handle;
  std::wstring final = finalPathOf(handle.get());
  if (final.empty() || !liesBelow(root, final)) {
    // Closed before the error is set, so that closing cannot overwrite the code the caller reads.
    handle.reset();
    ::SetLastError(final.empty() ? ERROR_CANT_RESOLVE_FILENAME : leftTheRoot);
  }
  return handle;
}

bool leadsNowhereWindows(DWORD code) {
  // Groups the codes for a missing name with those for a link that cannot be resolved or that
  // leaves the root, including the one openBelow() sets itself.
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY ||
         code == ERROR_CANT_RESOLVE_FILENAME || code == leftTheRoot || code == ERROR_CANT_ACCESS_FILE ||
         code == ERROR_NOT_A_REPARSE_POINT;
}

}  // namespace dos
