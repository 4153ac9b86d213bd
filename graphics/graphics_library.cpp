#include "graphics_library.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bitmap_font.h"
#include "display_adapter.h"
#include "cell_screen.h"
#include "display_choice.h"
#include "raster.h"
#include "terminal_session.h"

namespace graphics {
namespace {

constexpr std::array<std::uint32_t, 16> ega_colours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct GraphicsState {
  short mode = default_mode;
  Framebuffer screen;
  CellScreen cells;  // the screen in characters, for a display that shows them
  std::unique_ptr<Display> display;
  int text_row = 1;
  int text_column = 1;
  short text_colour = 15;
  // A mode set blanks the text screen. On a terminal that held a graphics
  // mode this is done when text is shown there, so a program that shows
  // none leaves the user's screen as it was.
  bool text_screen_blank_pending = false;
};

GraphicsState& state() {
  static GraphicsState s;
  return s;
}

Framebuffer blank_screen(const VideoMode& mode) {
  Framebuffer fb(mode.width, mode.height, mode.colours);
  if (mode.colours == 16)
    fb.rgb = ega_colours;
  else
    fb.rgb[1] = 0xFFFFFF;
  return fb;
}

// A graphics mode that cannot be shown leaves the program nothing to do: it
// says why (and how to choose a display) and ends with status 1.
[[noreturn]] void end_without_display(GraphicsState& s, const std::string& why, bool with_help) {
  s.display.reset();
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s%s%s\n", program_invocation_short_name, why.c_str(), with_help ? "; " : "",
               with_help ? display_choice_help() : "");
  std::exit(1);
}

void ensure_display(GraphicsState& s, const VideoMode& mode) {
  if (s.display) return;
  std::string error;
  s.display = open_display(mode.width, mode.height, error);
  if (!s.display) end_without_display(s, error, true);
}

void draw_text_cell(GraphicsState& s, char c) {
  const BitmapFont& font = font_for_height(find_video_mode(s.mode)->font_height);
  const int columns = s.screen.width / glyph_width;
  const int rows = s.screen.height / font.height;
  if (c == '\n' || s.text_column > columns) {
    s.text_column = 1;
    ++s.text_row;
    if (c == '\n') return;
  }
  if (s.text_row > rows) s.text_row = rows;
  const int x = (s.text_column - 1) * glyph_width;
  const int y = (s.text_row - 1) * font.height;
  fill_rect(s.screen, {x, y, x + glyph_width - 1, y + font.height - 1}, 0);
  draw_text(s.screen, font, x, y, std::string_view(&c, 1), s.text_colour);
  // The same text position on the screen of characters, by proportion.
  if (!s.cells.empty()) {
    const int column = (s.text_column - 1) * s.cells.columns() / columns;
    const int row = (s.text_row - 1) * s.cells.rows() / rows;
    s.cells.text(column, row, std::string_view(&c, 1), s.text_colour);
  }
  ++s.text_column;
}

void leave_display(GraphicsState& s) {
  s.text_screen_blank_pending = s.display && s.display->covers_terminal();
  s.display.reset();  // gives the terminal or the window back
  s.screen = Framebuffer();
  s.cells = CellScreen();
}

}  // namespace

short _setvideomode(short mode) {
  GraphicsState& s = state();
  if (mode == default_mode) {
    leave_display(s);
    s.mode = default_mode;
    s.text_row = 1;
    s.text_column = 1;
    return 1;
  }
  const std::optional<VideoMode> info = find_video_mode(mode);
  if (!info || !adapter_accepts(adapter_from_environment(), mode)) return 0;
  if (info->is_graphics) {
    ensure_display(s, *info);
    s.screen = blank_screen(*info);
    s.cells = s.display->blank_cells();
    s.cells.rgb = s.screen.rgb;
    s.cells.clear(0);
  } else {
    leave_display(s);
  }
  s.mode = mode;
  s.text_row = 1;
  s.text_column = 1;
  s.text_colour = static_cast<short>(info->colours == 16 ? 15 : 1);
  return 1;
}

void _outtext(const char* text) {
  GraphicsState& s = state();
  if (s.screen.pixels.empty()) {
    // The top-left text position of the blank text screen.
    if (s.text_screen_blank_pending) std::fputs("\x1b[H\x1b[2J", stdout);
    s.text_screen_blank_pending = false;
    std::fputs(text, stdout);
    std::fflush(stdout);
    return;
  }
  for (const char* p = text; *p != '\0'; ++p) draw_text_cell(s, *p);
}

void _settextposition(short row, short column) {
  state().text_row = row < 1 ? 1 : row;
  state().text_column = column < 1 ? 1 : column;
}

short _settextcolor(short colour) {
  const short previous = state().text_colour;
  state().text_colour = colour;
  return previous;
}

void wait_for_key() {
  GraphicsState& s = state();
  if (!s.display) {
    wait_for_terminal_key();
    return;
  }
  std::fflush(stdout);
  if (s.cells.empty())
    s.display->present(s.screen);
  else
    s.display->present_cells(s.cells);
  if (const std::string failure = s.display->failure(); !failure.empty()) end_without_display(s, failure, false);
  s.display->wait_for_key();
}

bool display_covers_terminal() {
  const GraphicsState& s = state();
  return s.display && s.display->covers_terminal();
}

short current_video_mode() { return state().mode; }
Framebuffer& screen() { return state().screen; }

CellScreen* cell_screen() {
  GraphicsState& s = state();
  return s.cells.empty() ? nullptr : &s.cells;
}

}  // namespace graphics
