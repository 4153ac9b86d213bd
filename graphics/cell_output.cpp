/*
 * Turns a grid of cells into one string of escape sequences and UTF-8 text. The screen's 16
 * colours are first matched to text colours; the cells are then walked row by row, and a colour
 * sequence is written only where the look differs from the cell before.
 */
#include "cell_output.h"

#include "cp437.h"

namespace graphics {
namespace {

// The text colour (0-15) nearest to a screen colour: the 16-colour modes
// use the text palette's own colours, two-colour modes white.
int textColour(std::uint32_t rgb) {
  // The smallest squared distance over red, green and blue wins; on a tie the lower index stays,
  // as only a strictly smaller distance replaces it.
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const terminal::Rgb c = terminal::vgaColour(i);
    const long dr = static_cast<long>(rgb >> 16 & 0xFF) - c.r;
    const long dg = static_cast<long>(rgb >> 8 & 0xFF) - c.g;
    const long db = static_cast<long>(rgb & 0xFF) - c.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

std::string cellsToTerminal(const CellScreen& cells, terminal::ColourDepth depth, bool full_screen) {
  std::array<int, 16> colour{};
  for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = textColour(cells.rgb[i]);
  std::string out = "\x1b[0m";
  // No text colour is -1, so the first cell always writes its colours.
  int fg = -1;
  int bg = -1;
  bool reverse = false;
  for (int row = 0; row < cells.rows(); ++row) {
    if (full_screen)
      out += "\x1b[" + std::to_string(row + 1) + ";1H";
    else if (row > 0)
      out += "\r\n";
    for (int column = 0; column < cells.columns(); ++column) {
      const Cell& c = cells.at(column, row);
      const int want_fg = colour[c.fg];
      const int want_bg = colour[c.bg];
      if (want_fg != fg || want_bg != bg || c.reverse != reverse) {
        // SGR 7 / 27: reverse video on and off (ECMA-48, 8.3.117), which
        // terminals without colours have too.
        std::string sgr = c.reverse ? "7" : "27";
        // An empty part is skipped, since a stray ';' would add an empty parameter, which
        // terminals read as 0, a full reset.
        for (const std::string& part :
             {terminal::sgrColour(want_fg, false, depth), terminal::sgrColour(want_bg, true, depth)})
          if (!part.empty()) sgr += ';' + part;
        out += "\x1b[" + sgr + 'm';
        fg = want_fg;
        bg = want_bg;
        reverse = c.reverse;
      }
      terminal::appendUtf8(out, c.ch);
    }
  }
  return out + "\x1b[0m";
}

}  // namespace graphics
