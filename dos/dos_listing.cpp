/*
 * Formats directory entries as fixed-width text, joining the cells of 8.3 names into lines of at
 * most 4 x 18 = 72 columns.
 */
#include "dos_listing.h"

#include <algorithm>

namespace dos {

namespace {
constexpr std::size_t cellsPerLine = 4;

std::string padded(std::string text, std::size_t width) {
  // The max keeps resize() from cutting text longer than the field.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}
}  // namespace

std::string listingCell(const DosEntry& entry) {
  bool dots = entry.name.base == "." || entry.name.base == "..";
  std::string cell = padded(entry.name.base, 8);
  // A name without an extension still shows its dot, followed by three blanks.
  cell += dots ? std::string(4, ' ') : padded("." + entry.name.ext, 4);
  cell += entry.isFolder ? "<DIR> " : "      ";
  return cell;
}

std::vector<std::string> listingLines(const std::vector<DosEntry>& matches) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    // A new line starts at entries 0, 4, 8 and so on; no matches give no lines.
    if (i % cellsPerLine == 0) lines.emplace_back();
    lines.back() += listingCell(matches[i]);
  }
  return lines;
}

std::string freeBytesLine(std::uint64_t bytes) { return " " + std::to_string(bytes) + " Bytes free"; }

}  // namespace dos
