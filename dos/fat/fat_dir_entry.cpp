/*
 * Translates between the raw bytes of a FAT directory entry and the names, clusters, sizes and
 * timestamps used elsewhere. Reading goes through entry(), which drops slots that hold no visible
 * file or folder; writing goes through makeDirEntry(), which fills a new entry with the setters.
 * Names should pass storedName() first, since setName() cuts long parts without complaint.
 */
#include "fat_dir_entry.h"

#include <algorithm>
#include <string>

#include "dos_error.h"
#include "fat_bytes.h"

namespace dos::fat {

namespace {

std::string field(const std::array<std::uint8_t, DirEntry::size>& b, std::size_t from, std::size_t length) {
  std::string text(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + length));
  // An all-blank field finds npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::uint32_t DirEntry::firstCluster(FatType type) const {
  // Only FAT32 keeps a high half at byte 20: high 1 and low 2 give cluster 65538. For the other
  // types those bytes are ignored.
  std::uint32_t high = type == FatType::fat32 ? le16(bytes.data() + 20) : 0;
  return (high << 16) | le16(bytes.data() + 26);
}

std::uint32_t DirEntry::fileSize() const { return le32(bytes.data() + 28); }

Timestamp DirEntry::modified() const {
  return Timestamp{static_cast<std::uint16_t>(le16(bytes.data() + 24)), static_cast<std::uint16_t>(le16(bytes.data() + 22))};
}

std::optional<DosName> DirEntry::visibleName() const {
  std::string base = field(bytes, 0, 8), ext = field(bytes, 8, 3);
  if ((base == "." || base == "..") && ext.empty()) return DosName{base, ""};
  // A first byte of 05h stands for E5h, which is not ASCII: not seen.
  std::optional<DosName> name = parseDosName(ext.empty() ? base : base + "." + ext);
  // Parsed parts of another length mean the stored name does not survive parsing unchanged, so the
  // entry stays hidden.
  if (name && (name->base.size() != base.size() || name->ext.size() != ext.size())) return std::nullopt;
  return name;
}

std::optional<Entry> DirEntry::entry() const {
  if (isEnd() || isDeleted() || isLongName() || isVolumeLabel()) return std::nullopt;
  std::optional<DosName> name = visibleName();
  if (!name) return std::nullopt;
  bool folder = attributes() & attribute::folder;
  // A folder reports size 0 whatever its size field holds.
  return Entry{*name, attributes(), folder ? 0 : fileSize(), modified()};
}

void DirEntry::setName(const DosName& name) {
  // Blanks pad both parts and no dot is stored: README.MD becomes "README  MD ".
  std::fill(bytes.begin(), bytes.begin() + 11, ' ');
  std::copy_n(name.base.begin(), std::min<std::size_t>(name.base.size(), 8), bytes.begin());
  std::copy_n(name.ext.begin(), std::min<std::size_t>(name.ext.size(), 3), bytes.begin() + 8);
}

void DirEntry::setFirstCluster(std::uint32_t cluster, FatType type) {
  put16(bytes.data() + 26, cluster & 0xFFFF);
  put16(bytes.data() + 20, type == FatType::fat32 ? cluster >> 16 : 0);
}

void DirEntry::setFileSize(std::uint32_t value) { put32(bytes.data() + 28, value); }

void DirEntry::setModified(Timestamp stamp) {
  put16(bytes.data() + 22, stamp.time);
  put16(bytes.data() + 24, stamp.date);
  // Bytes 18 and 19 are the last access date, which has no time of its own.
  put16(bytes.data() + 18, stamp.date);
}

void DirEntry::setCreated(Timestamp stamp) {
  // Byte 13 refines the creation time below its two-second steps; zero adds nothing.
  bytes[13] = 0;
  put16(bytes.data() + 14, stamp.time);
  put16(bytes.data() + 16, stamp.date);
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

// Takes the dots as the base directly, without parsing; setName() pads them to the blank-filled
// form that a dot entry has on disk.
DirEntry makeDotEntry(std::string_view dots, std::uint32_t cluster, Timestamp stamp, FatType type) {
  return makeDirEntry(DosName{std::string(dots), ""}, attribute::folder, cluster, 0, stamp, type);
}

// Sends the name through its text form and back, returning the parsed result. Wildcards,
// unparsable text or a base whose length changes raise badFileName.
DosName storedName(const DosName& name) {
  std::string text = dosNameText(name);
  std::optional<DosName> parsed = parseDosName(text);
  if (!parsed || hasWildcards(text) || parsed->base.size() != name.base.size()) throw DosError(dos_error::badFileName);
  return *parsed;
}

}  // namespace dos::fat
