#pragma once
// The text page of a MOTORLOG main-program screen, for mkscreen: what
// mlogarch's reload puts back on the display in the demo workspace
// (scripts/demo.sh writes it there).
#include <array>
#include <cstdint>

namespace tools {

inline constexpr int pageRows = 25;
inline constexpr int pageCols = 80;
inline constexpr std::size_t pageBytes = pageRows * pageCols * 2;

using TextPage = std::array<std::uint8_t, pageBytes>;

// Character and attribute bytes, row by row, as the colour text memory holds them.
TextPage mainScreenPage();

}  // namespace tools
