/*
 * Paints a still picture of the program's main menu into a text page of character and attribute
 * bytes, with characters in code page 437. All painting goes through Painter::put(), which works
 * out the offset and drops what falls off the page. Later painting covers earlier, so the backdrop
 * comes first, then the title bar, the menu box with its contents, the shadow and the status line.
 */
#include "main_screen_page.h"

#include <string_view>

namespace tools {

namespace {

// attr(14, 1) gives 0x1E. The background keeps three bits, so the blink bit is never set.
constexpr std::uint8_t attr(int fore, int back) {
  return static_cast<std::uint8_t>((fore & 0x0F) | ((back & 0x07) << 4));
}

// Keeps a reference to the page, which must outlive the painter.
class Painter {
 public:
  explicit Painter(TextPage& page) : page_(page) {}

  void put(int row, int col, std::uint8_t ch, std::uint8_t attribute) {
    if (row < 1 || row > pageRows || col < 1 || col > pageCols) return;
    // Rows and columns count from 1 and a cell takes two bytes: row 1, column 3 is at offset 4,
    // its attribute at 5.
    const auto at = static_cast<std::size_t>(((row - 1) * pageCols + (col - 1)) * 2);
    page_[at] = ch;
    page_[at + 1] = attribute;
  }
  // Does not wrap: what runs past the right edge is dropped by put().
  void text(int row, int col, std::string_view s, std::uint8_t attribute) {
    for (char ch : s) put(row, col++, static_cast<std::uint8_t>(ch), attribute);
  }
  void fill(int row, int fromCol, int toCol, std::uint8_t ch, std::uint8_t attribute) {
    for (int col = fromCol; col <= toCol; ++col) put(row, col, ch, attribute);
  }
  // A double-line box from (top, left) to (bottom, right), blank inside.
  void box(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
      const bool edge = row == top || row == bottom;
      // Fills the whole row first; the corners and sides then overwrite its two ends.
      fill(row, left, right, edge ? 205 : ' ', attribute);
      put(row, left, row == top ? 201 : row == bottom ? 200 : 186, attribute);
      put(row, right, row == top ? 187 : row == bottom ? 188 : 186, attribute);
    }
  }

 private:
  TextPage& page_;
};

// The first character is the key to press and is painted in its own colour.
constexpr std::string_view menuItems[] = {
    "1  Record a service",     "2  Vehicles",          "3  Service history",
    "4  Parts and suppliers",  "5  Monthly expenses",  "6  Expense chart",
    "7  Backup / Restore",     "8  Print reports",
};

}  // namespace

TextPage mainScreenPage() {
  TextPage page{};
  Painter p(page);
  const std::uint8_t backdrop = attr(1, 7);
  for (int row = 2; row <= 24; ++row) p.fill(row, 1, pageCols, 176, backdrop);  // light shade

  const std::uint8_t title = attr(15, 1);
  p.fill(1, 1, pageCols, ' ', title);
  p.text(1, 3, "MOTORLOG V3.1", attr(14, 1));
  p.text(1, 29, "Car Maintenance Records", title);
  p.text(1, 70, "Main Menu", title);

  const std::uint8_t frame = attr(15, 1);
  p.box(4, 20, 19, 60, frame);
  p.text(5, 31, "M A I N   M E N U", attr(14, 1));
  p.fill(6, 21, 59, 196, frame);
  // Joins the rule to the double sides, so it has to come after box().
  p.put(6, 20, 199, frame);
  p.put(6, 60, 182, frame);
  // The eight items take rows 8 to 15; a tenth would run into the Esc line on row 17.
  int row = 8;
  for (std::string_view item : menuItems) {
    p.text(row, 27, item.substr(0, 1), attr(14, 1));
    p.text(row, 28, item.substr(1), frame);
    ++row;
  }
  p.text(17, 27, "Esc", attr(14, 1));
  p.text(17, 30, "  Leave MOTORLOG", frame);
  // Drop shadow, one row down and one column right, as the program's windows have.
  for (int r = 5; r <= 20; ++r) p.put(r, 61, 219, attr(8, 0));
  // Starts at column 21, one to the right of the box's left edge, so the shadow looks offset.
  p.fill(20, 21, 61, 219, attr(8, 0));

  const std::uint8_t status = attr(0, 7);
  p.fill(25, 1, pageCols, ' ', status);
  p.text(25, 2, "F1 Help", status);
  p.text(25, 12, "F10 Menu", status);
  // The blank after \xB3 is needed: a hex escape takes every hex digit that follows, and D is one.
  p.text(25, 24, "\xB3 Data folder: MNTDATA", status);
  p.text(25, 63, "\xB3 Esc Leave", status);
  return page;
}

}  // namespace tools
