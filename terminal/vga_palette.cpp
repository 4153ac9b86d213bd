/*
 * Turns a colour number 0-15 into SGR parameters for what the terminal can show. Direct colour and
 * the 256-colour table both start from the RGB palette, the latter through a nearest-match search;
 * the 8- and 16-colour forms skip it and reorder the number's bits instead. The result is bare
 * parameters, without the escape sequence around them.
 */
#include "vga_palette.h"

#include <array>

namespace terminal {

namespace {

constexpr std::array<Rgb, 16> palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

int distance(Rgb a, int r, int g, int b) {
  return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b);
}

// Entries 16-255 only: 0-15 are whatever the user's theme made of them.
int nearest256(Rgb c) {
  constexpr int levels[] = {0, 95, 135, 175, 215, 255};
  int best = 16, bestDistance = 1 << 30;
  for (int i = 16; i < 256; ++i) {
    int r, g, b;
    if (i < 232) {
      // Undoes index = 16 + 36r + 6g + b, each digit 0-5: brown (170, 85, 0) ends up at 130, which
      // is (175, 95, 0) at distance 125.
      r = levels[(i - 16) / 36];
      g = levels[(i - 16) / 6 % 6];
      b = levels[(i - 16) % 6];
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    // Strictly less, so the lowest index wins a tie.
    if (int d = distance(c, r, g, b); d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

Rgb vgaColour(int index) { return palette[static_cast<std::size_t>(index & 15)]; }

std::string sgrColour(int index, bool background, ColourDepth depth) {
  index &= 15;
  const std::string prefix = background ? "48;" : "38;";
  switch (depth) {
    case ColourDepth::trueColour: {
      Rgb c = vgaColour(index);
      return prefix + "2;" + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
    }
    case ColourDepth::indexed256:
      return prefix + "5;" + std::to_string(nearest256(vgaColour(index)));
    case ColourDepth::none:
      return {};
    case ColourDepth::basic8:
    case ColourDepth::basic16:
      break;
  }
  // VGA numbers blue as bit 0 and red as bit 2; ANSI the other way round.
  int ansi = (index & 2) | ((index & 1) << 2) | ((index & 4) >> 2);
  // The 22 drops bold left by an earlier bright colour: 12 gives 1;31 and 4 gives 22;31.
  if (depth == ColourDepth::basic8 && !background)  // bright as bold, which such terminals show bright
    return std::string(index >= 8 ? "1;" : "22;") + std::to_string(30 + ansi);
  // Brown, 6, becomes ansi 3: 33 as text, 43 as background. Its bright partner 14 gives 93 and
  // 103.
  int base = index >= 8 ? (background ? 100 : 90) : (background ? 40 : 30);
  return std::to_string(base + ansi);
}

}  // namespace terminal
