#pragma once
// The lines of a directory listing: 18-column cells, four a line, and the
// free-bytes line.
#include <cstdint>
#include <string>
#include <vector>

#include "volume.h"

namespace dos {

// Name padded to 8, "." and extension padded to 4, then "<DIR> " or six
// blanks. "." and ".." have no extension field dot: ".           <DIR> ".
std::string listingCell(const DosEntry& entry);
std::vector<std::string> listingLines(const std::vector<DosEntry>& matches);
std::string freeBytesLine(std::uint64_t bytes);

}  // namespace dos
