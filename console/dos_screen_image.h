#pragma once
// A screen image file: a kind byte, the segment and offset it was taken
// from, the length N (little-endian words), then N bytes for video memory.
#include <cstdint>
#include <string_view>

#include "video_memory.h"

namespace console {

// Copies the image bytes to segment:offset; bytes that would fall outside
// the colour text video memory are dropped. Throws DosError 54 when the
// data is shorter than its header or than 7 + N.
void loadScreenImageBytes(std::string_view file, std::uint16_t segment, std::uint16_t offset,
                          devices::VideoMemory& video);

}  // namespace console
