/*
 * Copies a file's data, after its seven-byte header, to the caller's segment:offset, keeping only
 * what falls inside video memory; a file that is too short throws before anything is written.
 */
#include "dos_screen_image.h"

#include <algorithm>

#include "dos_error.h"

namespace console {

using devices::VideoMemory;
using devices::colourTextSegment;

namespace {
constexpr std::size_t headerSize = 7;
constexpr std::uint32_t videoStart = static_cast<std::uint32_t>(colourTextSegment) * 16;
}  // namespace

void loadScreenImageBytes(std::string_view file, std::uint16_t segment, std::uint16_t offset,
                          VideoMemory& video) {
  if (file.size() < headerSize) throw dos::DosError(dos::dos_error::badFileMode);
  // Low byte first: 0xA0, 0x0F gives 0x0FA0, 4000 bytes.
  std::size_t length = static_cast<unsigned char>(file[5]) | (static_cast<unsigned char>(file[6]) << 8);
  if (file.size() < headerSize + length) throw dos::DosError(dos::dos_error::badFileMode);
  std::uint32_t address = static_cast<std::uint32_t>(segment) * 16 + offset;
  auto& bytes = video.bytes();
  std::size_t first = VideoMemory::size, end = 0;
  for (std::size_t i = 0; i < length; ++i, ++address) {
    // Skipped bytes still advance the address, so later ones keep their place.
    if (address < videoStart) continue;
    std::uint32_t at = address - videoStart;
    if (at >= VideoMemory::size) break;
    bytes[at] = static_cast<std::uint8_t>(file[headerSize + i]);
    first = std::min<std::size_t>(first, at);
    end = at + 1;
  }
  // With nothing stored end stays 0, so touch() is not called.
  if (end > first) video.touch(first, end - first);
}

}  // namespace console
