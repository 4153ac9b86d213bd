/*
 * Turns DOS path text into host folders and reads those folders as DOS sees them. parseDosPath()
 * only cuts the text up; locate() then checks the drive, picks the root or current folder to start
 * from and walks the parts one at a time, asking find() for the host spelling of each named
 * folder. A last part that is not a dot name is handed back without a lookup, so it may name
 * something that does not exist yet.
 */
#include "dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "dos_error.h"
#include "dos_host_errors.h"

namespace dos {

namespace {

std::string_view trimPathBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// "/x/" and "/x" are one folder: a drive named with a trailing slash must
// not let ".." climb out of it.
std::filesystem::path sameFolderForm(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

bool isFolderAt(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// "C:\LOGS\JAN.DAT" gives drive C, absolute, folders {LOGS} and last JAN.DAT. A trailing backslash
// leaves last empty, and a doubled one leaves an empty folder part for locate() to refuse. The
// drive letter is not checked here.
DosPath parseDosPath(std::string_view text) {
  DosPath path;
  text = trimPathBlanks(text);
  if (text.size() >= 2 && text[1] == ':') {
    path.drive = upper(text[0]);
    text = trimPathBlanks(text.substr(2));
  }
  if (!text.empty() && text.front() == '\\') {
    path.absolute = true;
    text.remove_prefix(1);
  }
  for (std::size_t slash; (slash = text.find('\\')) != std::string_view::npos;) {
    path.folders.emplace_back(text.substr(0, slash));
    text.remove_prefix(slash + 1);
  }
  path.last = std::string(text);
  return path;
}

std::filesystem::path DosPaths::driveRoot(char drive) const {
  if (!DriveMap::isDrive(drive)) throw DosError(dos_error::deviceUnavailable);
  const std::filesystem::path& root = drives_.root(drive);
  // An unset drive and a root that has gone missing both read as an empty drive (71), while a root
  // that is not a folder is a device error (57).
  if (root.empty()) throw DosError(dos_error::diskNotReady);
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw DosError(dos_error::diskNotReady);
    throw HostError(dosErrorFromErrno(errno, Access::read), errno);
  }
  if (!S_ISDIR(st.st_mode)) throw DosError(dos_error::deviceIoError);
  return root;
}

Located DosPaths::locate(std::string_view text, int missingFolderError) const {
  return locate(parseDosPath(text), missingFolderError);
}

Located DosPaths::locate(const DosPath& path, int missingFolderError) const {
  Located at;
  at.drive = driveOf(path);
  at.root = driveRoot(at.drive);
  at.folder = path.absolute ? at.root : drives_.currentFolder(at.drive);
  if (!path.absolute && !isFolderAt(at.folder)) throw DosError(missingFolderError);

  std::vector<std::string> parts = path.folders;
  bool lastIsFolder = path.last == "." || path.last == "..";
  if (lastIsFolder) parts.push_back(path.last);
  for (const std::string& part : parts) {
    if (part == "." || part.empty()) {
      if (part.empty()) throw DosError(missingFolderError);
      continue;
    }
    if (part == "..") {
      // At the root ".." stays where it is. Elsewhere it drops the last host component by text, so
      // after a linked folder it returns to the folder holding the link.
      if (sameFolderForm(at.folder) != sameFolderForm(at.root)) at.folder = at.folder.parent_path();
      continue;
    }
    auto name = parseDosName(part);
    if (!name) throw DosError(missingFolderError);
    std::string host = find(at.folder, *name);
    if (host.empty() || !isFolderAt(at.folder / host)) throw DosError(missingFolderError);
    at.folder /= host;
  }
  at.last = lastIsFolder ? "" : path.last;
  return at;
}

std::vector<DosEntry> DosPaths::entries(const std::filesystem::path& folder, bool withDots) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) throw HostError(dosErrorFromErrno(errno, Access::read), errno);
  std::map<std::string, DosEntry> seen;  // by "BASE.EXT"; first host name in byte order wins
  errno = 0;
  while (const dirent* d = ::readdir(dir.get())) {
    std::string host = d->d_name;
    auto name = dosNameOf(host);
    if (!name) continue;
    std::string key = name->base + "." + name->ext;
    auto it = seen.find(key);
    // readdir() gives no fixed order; find() keeps the same smallest name, so a listing and a
    // lookup agree on the host file.
    if (it != seen.end() && it->second.hostName < host) continue;
    bool isFolder = d->d_type == DT_DIR;
    // Some file systems report no type, and a link's own type does not tell what it leads to.
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) isFolder = isFolderAt(folder / host);
    seen[key] = DosEntry{host, *name, isFolder};
  }
  if (errno != 0) throw HostError(dosErrorFromErrno(errno, Access::read), errno);
  std::vector<DosEntry> out;
  if (withDots) {
    // dosNameOf() drops the host's own dot entries, so these two are added here, ahead of the
    // sorted names.
    out.push_back({".", {".", ""}, true});
    out.push_back({"..", {"..", ""}, true});
  }
  for (auto& [key, entry] : seen) out.push_back(std::move(entry));
  return out;
}

std::string DosPaths::find(const std::filesystem::path& folder, const DosName& name) {
  std::string found;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return "";
    throw HostError(dosErrorFromErrno(errno, Access::read), errno);
  }
  while (const dirent* d = ::readdir(dir.get())) {
    std::string host = d->d_name;
    auto hostName = dosNameOf(host);
    // The scan goes on after a match because a smaller host name may still follow.
    if (hostName && *hostName == name && (found.empty() || host < found)) found = host;
  }
  return found;
}

}  // namespace dos
