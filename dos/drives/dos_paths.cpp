#include "dos_paths.h"

#include "dos_error.h"
#include "folder_volume.h"
#include "medium_path.h"
#include "medium_volume.h"

namespace dos {

namespace {

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::size_t indexOf(char drive) { return static_cast<std::size_t>(upperAscii(drive) - 'A'); }

// What a drive's path holds: C: is a folder; on a diskette drive a disk
// image file or a block device is a FAT medium, anything else a folder,
// which is also what answers for a path that leads nowhere (no diskette)
// or to something else (unreadable).
bool isMedium(const DriveMap& drives, char letter) {
  if (letter == 'C') return false;
  return holdsMedium(drives.root(letter));
}

// The drive letter's volume for what isMedium() found its path to hold,
// which the caller keeps: one look at the path decides both.
std::unique_ptr<Volume> volumeFor(const DriveMap& drives, char letter, bool medium) {
  if (medium) return std::make_unique<MediumVolume>(drives.root(letter));
  return std::make_unique<FolderVolume>(drives.root(letter), letter == 'C' ? FolderVolume::Links::follow
                                                                           : FolderVolume::Links::stayInside);
}

// The drive's current folder below its root; the root when it lies elsewhere.
FolderPath currentFolderOf(const DriveMap& drives, char letter) {
  FolderPath folder;
  std::filesystem::path below = drives.currentFolder(letter).lexically_relative(drives.root(letter));
  for (const auto& part : below) {
    std::string name = part.string();
    if (name == "..") return {};
    if (!name.empty() && name != ".") folder.push_back(name);
  }
  return folder;
}

}  // namespace

DosPath parseDosPath(std::string_view text) {
  DosPath path;
  text = trimBlanks(text);
  if (text.size() >= 2 && text[1] == ':') {
    path.drive = upperAscii(text[0]);
    text = trimBlanks(text.substr(2));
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

DosPaths::DosPaths(const DriveMap& drives, char defaultDrive) : drives_(drives), defaultDrive_(defaultDrive) {
  for (char letter : {'A', 'B', 'C'}) {
    bool medium = isMedium(drives, letter);
    volumes_[indexOf(letter)] = volumeFor(drives, letter, medium);
    media_[indexOf(letter)] = medium;
  }
}

Volume& DosPaths::readyVolume(char drive) const {
  if (!DriveMap::isDrive(drive)) throw DosError(dos_error::deviceUnavailable);
  std::size_t index = indexOf(drive);
  // A drive whose path now holds the other kind (a folder made where there
  // was none, an image put in its place) gets the volume for that; the
  // old one stays for what still holds it.
  if (bool medium = isMedium(drives_, upperAscii(drive)); medium != media_[index]) {
    retired_.push_back(std::move(volumes_[index]));
    volumes_[index] = volumeFor(drives_, upperAscii(drive), medium);
    media_[index] = medium;
  }
  Volume& volume = *volumes_[index];
  volume.checkReady();
  return volume;
}

Located DosPaths::locate(std::string_view text, int missingFolderError) const {
  return locate(parseDosPath(text), missingFolderError);
}

Located DosPaths::locate(const DosPath& path, int missingFolderError) const {
  Located at;
  at.drive = upperAscii(driveOf(path));
  at.volume = &readyVolume(at.drive);
  if (!path.absolute) {
    at.folder = currentFolder(at.drive);
    if (!at.volume->isFolder(at.folder)) throw DosError(missingFolderError);
  }
  std::vector<std::string> parts = path.folders;
  bool lastIsFolder = path.last == "." || path.last == "..";
  if (lastIsFolder) parts.push_back(path.last);
  for (const std::string& part : parts) {
    if (part.empty()) throw DosError(missingFolderError);
    if (part == ".") continue;
    if (part == "..") {  // never above the drive's root
      if (!at.folder.empty()) at.folder.pop_back();
      continue;
    }
    auto name = parseDosName(part);
    std::optional<DosEntry> entry = name ? find(at, *name) : std::nullopt;
    if (!entry || !entry->isFolder) throw DosError(missingFolderError);
    at.folder.push_back(entry->hostName);
  }
  at.last = lastIsFolder ? "" : path.last;
  return at;
}

FolderPath DosPaths::currentFolder(char drive) const {
  const std::optional<FolderPath>& changed = changedFolders_[indexOf(drive)];
  return changed ? *changed : currentFolderOf(drives_, upperAscii(drive));
}

std::string DosPaths::currentDirectory(char drive) const {
  std::string text;
  const Volume& volume = *volumes_[indexOf(drive)];
  for (const std::string& folder : currentFolder(drive))
    text += (text.empty() ? "" : "\\") + upperAscii(volume.dosSpelling(folder));
  return text;
}

void DosPaths::changeFolder(char drive, FolderPath folder) { changedFolders_[indexOf(drive)] = std::move(folder); }

std::vector<DosEntry> DosPaths::entries(const Located& at, bool withDots) {
  std::vector<DosEntry> out;
  if (withDots) {
    out.push_back({".", {".", ""}, true, "."});
    out.push_back({"..", {"..", ""}, true, ".."});
  }
  for (DosEntry& entry : at.volume->entries(at.folder)) out.push_back(std::move(entry));
  return out;
}

std::optional<DosEntry> DosPaths::find(const Located& at, const DosName& name) {
  for (DosEntry& entry : at.volume->entries(at.folder))
    if (sameDosName(entry.name, name)) return std::move(entry);
  return std::nullopt;
}

}  // namespace dos
