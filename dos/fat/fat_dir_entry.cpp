/*
 * Turns the raw bytes of a directory entry into a name, numbers and stamps, and back. Readers
 * decode from the byte array on each call and setters write straight into it, so no second copy
 * has to be kept in step. The entry filter drops slots by their marks before it decodes a name,
 * and makeDirEntry fills zeroed bytes through the setters.
 */
#include "fat_dir_entry.h"

#include <algorithm>
#include <string>

#include "dos_error.h"
#include "fat_layout.h"

namespace dos::fat {

namespace {

// A field of blanks only gives an empty string: find_last_not_of returns npos, and adding 1 wraps
// it to 0, so the erase takes everything.
std::string field(const std::array<std::uint8_t, DirEntry::size>& b, std::size_t from, std::size_t length) {
  std::string text(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + length));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::uint32_t DirEntry::firstCluster(FatType type) const {
  // Only FAT32 uses the high half, so other types ignore it: high 0001h and low 0005h give cluster
  // 65541 on FAT32 but 5 on FAT16.
  std::uint32_t high = type == FatType::fat32 ? get(bytes.data(), DIR_FstClusHI) : 0;
  return (high << 16) | get(bytes.data(), DIR_FstClusLO);
}

std::uint32_t DirEntry::fileSize() const { return get(bytes.data(), DIR_FileSize); }

Timestamp DirEntry::modified() const {
  return Timestamp{static_cast<std::uint16_t>(get(bytes.data(), DIR_WrtDate)),
                   static_cast<std::uint16_t>(get(bytes.data(), DIR_WrtTime))};
}

std::optional<DosName> DirEntry::visibleName() const {
  std::string base = field(bytes, DIR_Name.offset, DIR_Name_ExtOffset);
  std::string ext = field(bytes, DIR_Name.offset + DIR_Name_ExtOffset, DIR_Name_Length - DIR_Name_ExtOffset);
  if ((base == "." || base == "..") && ext.empty()) return DosName{base, ""};
  // A first byte of 05h stands for E5h, the mark of a deleted entry.
  if (!base.empty() && base[0] == '\x05') base[0] = '\xE5';
  std::optional<DosName> name = parseFoundDosName(ext.empty() ? base : base + "." + ext);
  // A part that the parse returns with another length is not the stored name, so the entry stays
  // unseen instead of showing under a different one.
  if (name && (name->base.size() != base.size() || name->ext.size() != ext.size())) return std::nullopt;
  return name;
}

std::optional<Entry> DirEntry::entry() const {
  if (isEnd() || isDeleted() || isLongName() || isVolumeLabel()) return std::nullopt;
  std::optional<DosName> name = visibleName();
  if (!name) return std::nullopt;
  bool folder = attributes() & attribute::folder;
  return Entry{*name, attributes(), folder ? 0 : fileSize(), modified()};
}

void DirEntry::setName(const DosName& name) {
  std::fill_n(bytes.begin(), DIR_Name_Length, ' ');
  std::copy_n(name.base.begin(), std::min<std::size_t>(name.base.size(), 8), bytes.begin());
  std::copy_n(name.ext.begin(), std::min<std::size_t>(name.ext.size(), 3), bytes.begin() + DIR_Name_ExtOffset);
  // With E5h left as its first byte, isDeleted would take the new entry for a deleted one;
  // visibleName turns the 05h back.
  if (bytes[0] == 0xE5) bytes[0] = 0x05;
}

void DirEntry::setFirstCluster(std::uint32_t cluster, FatType type) {
  put(bytes.data(), DIR_FstClusLO, cluster & 0xFFFF);
  put(bytes.data(), DIR_FstClusHI, type == FatType::fat32 ? cluster >> 16 : 0);
}

void DirEntry::setFileSize(std::uint32_t value) { put(bytes.data(), DIR_FileSize, value); }

void DirEntry::setModified(Timestamp stamp) {
  put(bytes.data(), DIR_WrtTime, stamp.time);
  put(bytes.data(), DIR_WrtDate, stamp.date);
  put(bytes.data(), DIR_LstAccDate, stamp.date);
}

void DirEntry::setCreated(Timestamp stamp) {
  put(bytes.data(), DIR_CrtTimeTenth, 0);
  put(bytes.data(), DIR_CrtTime, stamp.time);
  put(bytes.data(), DIR_CrtDate, stamp.date);
}

DirEntry makeDirEntry(const DosName& name, std::uint8_t attributes, std::uint32_t cluster, std::uint32_t size,
                      Timestamp stamp, FatType type) {
  DirEntry e;
  e.setName(name);
  e.setAttributes(attributes);
  e.setFirstCluster(cluster, type);
  e.setFileSize(size);
  e.setModified(stamp);
  e.setCreated(stamp);
  return e;
}

DirEntry makeDotEntry(std::string_view dots, std::uint32_t cluster, Timestamp stamp, FatType type) {
  return makeDirEntry(DosName{std::string(dots), ""}, attribute::folder, cluster, 0, stamp, type);
}

DosName storedName(const DosName& name) {
  std::string text = dosNameText(name);
  // The joined text is parsed again so that a base which comes back with another length, cut or
  // split elsewhere, is refused and not stored changed.
  std::optional<DosName> parsed = parseDosName(text);
  if (!parsed || hasWildcards(text) || parsed->base.size() != name.base.size()) throw DosError(dos_error::badFileName);
  return *parsed;
}

}  // namespace dos::fat
