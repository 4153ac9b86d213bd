#pragma once
// A FAT12 image's bytes for tests that damage it on purpose: its layout
// read from the boot sector by the test itself (no engine code), FAT
// entries set in both copies or one, root entries found by stored name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mlogtest {

struct Fat12Image {
  std::string bytes;
  std::size_t sector() const { return static_cast<unsigned char>(bytes[11]) | (static_cast<unsigned char>(bytes[12]) << 8); }
  std::size_t fatAt(unsigned copy) const {
    std::size_t perFat = static_cast<unsigned char>(bytes[22]) | (static_cast<unsigned char>(bytes[23]) << 8);
    return (static_cast<unsigned char>(bytes[14]) + copy * perFat) * sector();
  }
  std::size_t rootAt() const { return fatAt(2); }
  void setFat(std::uint32_t cluster, std::uint32_t value) {
    for (unsigned copy = 0; copy < 2; ++copy) setFatCopy(copy, cluster, value);
  }
  void setFatCopy(unsigned copy, std::uint32_t cluster, std::uint32_t value) {
    std::size_t at = fatAt(copy) + cluster + cluster / 2;
    auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
    if (cluster & 1) {
      b0 = static_cast<unsigned char>((b0 & 0x0F) | ((value << 4) & 0xF0));
      b1 = static_cast<unsigned char>(value >> 4);
    } else {
      b0 = static_cast<unsigned char>(value);
      b1 = static_cast<unsigned char>((b1 & 0xF0) | ((value >> 8) & 0x0F));
    }
    bytes[at] = static_cast<char>(b0);
    bytes[at + 1] = static_cast<char>(b1);
  }
  // The root entry of the 11-byte stored name.
  std::size_t entryOf(const std::string& stored) const {
    for (std::size_t at = rootAt(); at < rootAt() + 224 * 32; at += 32)
      if (bytes.compare(at, 11, stored) == 0) return at;
    ADD_FAILURE() << "no entry " << stored;
    return rootAt();
  }
  std::uint32_t firstCluster(const std::string& stored) const {
    std::size_t at = entryOf(stored);
    return static_cast<unsigned char>(bytes[at + 26]) | (static_cast<unsigned char>(bytes[at + 27]) << 8);
  }
  void set16(std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
};

}  // namespace mlogtest
