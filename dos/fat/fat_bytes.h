#pragma once
// The little-endian 16- and 32-bit fields of FAT's on-disk structures (boot
// sector, FSInfo, FAT entries, directory entries), read and written at a
// byte pointer without alignment or host byte order mattering.
#include <cstdint>

namespace dos::fat {

inline std::uint32_t le16(const std::uint8_t* b) { return static_cast<std::uint32_t>(b[0] | (b[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* b) { return le16(b) | (le16(b + 2) << 16); }

inline void put16(std::uint8_t* b, std::uint32_t value) {
  b[0] = static_cast<std::uint8_t>(value & 0xFF);
  b[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
inline void put32(std::uint8_t* b, std::uint32_t value) {
  put16(b, value & 0xFFFF);
  put16(b + 2, value >> 16);
}

}  // namespace dos::fat
