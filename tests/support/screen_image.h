#pragma once
// Screen image files (mlogmain.scc) as mlogarch loads them: seven header
// bytes (kind FDh, then segment, offset and length as little-endian words)
// and the bytes for video memory.
#include <cstdint>
#include <string>

#include "video_memory.h"

namespace mlogtest {

inline std::string screenImageHeader(std::uint16_t length, std::uint16_t segment = 0xB800,
                                     std::uint16_t offset = 0) {
  auto word = [](std::uint16_t w) { return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; };
  return '\xFD' + word(segment) + word(offset) + word(length);
}

// A whole text page of one character in one attribute.
inline std::string screenImageOf(char ch, std::uint8_t attribute) {
  std::string image = screenImageHeader(devices::screenRows * devices::screenCols * 2);
  for (int cell = 0; cell < devices::screenRows * devices::screenCols; ++cell)
    image += {ch, static_cast<char>(attribute)};
  return image;
}

}  // namespace mlogtest
