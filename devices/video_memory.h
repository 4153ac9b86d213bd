#pragma once
// The colour text video memory of segment B800h: 32 KiB, of which page 0
// (offset 0, 4000 bytes) is the 80x25 screen, one character byte and one
// attribute byte per cell, row by row.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace devices {

inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;
inline constexpr std::uint16_t colourTextSegment = 0xB800;

struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;  // bits 0-3 text colour, 4-6 background, 7 blink
  bool operator==(const Cell&) const = default;
};

class VideoMemory {
 public:
  static constexpr std::size_t size = 0x8000;

  VideoMemory() { bytes_.fill(0); for (std::size_t i = 1; i < size; i += 2) bytes_[i] = 0x07; }

  std::array<std::uint8_t, size>& bytes() { return bytes_; }
  const std::array<std::uint8_t, size>& bytes() const { return bytes_; }

  // row 1-25, col 1-80
  Cell cell(int row, int col) const {
    std::size_t at = offsetOf(row, col);
    return {bytes_[at], bytes_[at + 1]};
  }
  void setCell(int row, int col, Cell c) {
    std::size_t at = offsetOf(row, col);
    bytes_[at] = c.ch;
    bytes_[at + 1] = c.attr;
    written_.set(at / 2);
    ++generation_;
  }
  // Bumped on every change through this class; writers to bytes() call
  // touch() with the bytes they wrote.
  void touch(std::size_t offset, std::size_t length) {
    for (std::size_t at = offset / 2; at * 2 < offset + length && at < written_.size(); ++at) written_.set(at);
    ++generation_;
  }
  std::uint64_t generation() const { return generation_; }
  // A cell of the screen that was never written shows whatever the display
  // showed before the program started.
  bool written(int row, int col) const { return written_.test(offsetOf(row, col) / 2); }

  static std::size_t offsetOf(int row, int col) {
    return static_cast<std::size_t>(((row - 1) * screenCols + (col - 1)) * 2);
  }

 private:
  std::array<std::uint8_t, size> bytes_{};
  std::bitset<screenRows * screenCols> written_;
  std::uint64_t generation_ = 0;
};

}  // namespace devices
