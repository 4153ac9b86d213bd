/*
 * Feeds a program's output to a libvterm terminal and reads the resulting cells and cursor back as
 * code points and plain RGB colours. While write() parses, libvterm calls back with changed
 * terminal properties, bells and replies, which are stored in the VtScreen; cells are fetched only
 * when asked for. Rows and columns count from 1 here and from 0 in libvterm.
 */
#include "vt_screen.h"

#include <vterm.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "cp437.h"

namespace mlogtest {

namespace {

// The palette again, written out here so that the harness checks the
// renderer against the VGA colours rather than against itself.
constexpr std::array<Rgb, 16> vga = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The colour comes by value because the conversion, which looks palette entries up in the screen,
// overwrites it in place.
Rgb toRgb(const VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

void appendUtf8(std::string& out, char32_t ch) { terminal::appendUtf8(out, ch); }

}  // namespace

// Static functions, as libvterm's C interface needs; `user` is the VtScreen its constructor
// registered, which must therefore stay at its address while the terminal lives.
struct VtCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto& self = *static_cast<VtScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self.cursorVisible_ = value->boolean; break;
      case VTERM_PROP_CURSORBLINK: self.cursorBlink_ = value->boolean; break;
      case VTERM_PROP_CURSORSHAPE: self.cursorShape_ = value->number; break;
      case VTERM_PROP_ALTSCREEN: self.altScreen_ = value->boolean; break;
      default: break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VtScreen*>(user)->bells_;
    return 1;
  }
  static void output(const char* bytes, std::size_t length, void* user) {
    static_cast<VtScreen*>(user)->replies_.append(bytes, length);
  }
};

namespace {
// The order is that of libvterm's struct. It keeps a pointer to this table, not a copy, so the
// table must be static.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, VtCallbacks::settermprop, VtCallbacks::bell, nullptr, nullptr, nullptr};
}

// Nearest palette entry by squared RGB distance; on a tie the lower index stays. Grey 0x80 is 3 *
// 42 * 42 = 5292 from entry 7 and 3 * 43 * 43 = 5547 from entry 8, so it gives 7.
int vgaIndex(Rgb c) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const Rgb& v = vga[static_cast<std::size_t>(i)];
    int d = (v.r - c.r) * (v.r - c.r) + (v.g - c.g) * (v.g - c.g) + (v.b - c.b) * (v.b - c.b);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

VtScreen::VtScreen(int rows, int cols, bool utf8) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
  if (vt_ == nullptr) throw std::runtime_error("libvterm: no terminal");
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, VtCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  // Without this libvterm has no second buffer to switch to when a program asks for the alternate
  // screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // The 16 ANSI colours as a PC shows them (as the Linux console does), so
  // a program using them reads back as the VGA colour it meant.
  VTermState* state = vterm_obtain_state(vt_);
  for (int ansi = 0; ansi < 16; ++ansi) {
    // ANSI has red in bit 0 and blue in bit 2, VGA the reverse, so those bits swap while 10 keeps
    // green and brightness: ANSI 3 gives 2 | 4 = 6, brown, and ANSI 12 gives 8 | 1 = 9, bright
    // blue.
    const Rgb& c = vga[static_cast<std::size_t>((ansi & 10) | (ansi & 1) << 2 | (ansi & 4) >> 2)];
    VTermColor colour;
    vterm_color_rgb(&colour, c.r, c.g, c.b);
    vterm_state_set_palette_color(state, ansi, &colour);
  }
}

VtScreen::~VtScreen() { vterm_free(vt_); }

// The parser keeps its state between calls, so a chunk may end in the middle of a sequence.
void VtScreen::write(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string VtScreen::takeReplies() { return std::exchange(replies_, {}); }

void VtScreen::resize(int rows, int cols) {
  // cell() checks its bounds against these, so they must match libvterm's size.
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

ScreenCell VtScreen::cell(int row, int col) const {
  VTermScreenCell raw{};
  if (row < 1 || row > rows_ || col < 1 || col > cols_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw))
    throw std::out_of_range("no such cell on the terminal");
  ScreenCell cell;
  // An empty cell has 0 here and keeps the default code point of ScreenCell.
  if (raw.chars[0] != 0) cell.codepoint = raw.chars[0];
  cell.fg = toRgb(screen_, raw.fg);
  cell.bg = toRgb(screen_, raw.bg);
  cell.blink = raw.attrs.blink;
  cell.bold = raw.attrs.bold;
  cell.reverse = raw.attrs.reverse;
  // The colours are given as seen: grey on black in reverse reads as black on grey, with `reverse`
  // still set.
  if (raw.attrs.reverse) std::swap(cell.fg, cell.bg);
  return cell;
}

std::string VtScreen::rowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols_; ++col) appendUtf8(text, cell(row, col).codepoint);
  return text;
}

// One byte for each cell, '?' where code page 437 lacks the character, so column c is at offset c
// - 1; in rowText() a character may take several bytes.
std::string VtScreen::rowCp437(int row) const {
  std::string text;
  for (int col = 1; col <= cols_; ++col)
    text.push_back(static_cast<char>(terminal::unicodeToCp437(cell(row, col).codepoint).value_or('?')));
  return text;
}

CursorInfo VtScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // A shape other than underline or left bar counts as a block.
  CursorShape shape = cursorShape_ == VTERM_PROP_CURSORSHAPE_UNDERLINE ? CursorShape::underline
                    : cursorShape_ == VTERM_PROP_CURSORSHAPE_BAR_LEFT  ? CursorShape::bar
                                                                       : CursorShape::block;
  return {pos.row + 1, pos.col + 1, cursorVisible_, shape, cursorBlink_};
}

}  // namespace mlogtest
