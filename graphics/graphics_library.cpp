#include "graphics_library.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bitmap_font.h"
#include "display_adapter.h"
#include "display_choice.h"
#include "raster.h"
#include "terminal_session.h"

namespace graphics {
namespace {

// The window shows every mode at a PC monitor's 4:3 shape.
constexpr int window_width = 640;
constexpr int window_height = 480;

constexpr std::array<std::uint32_t, 16> ega_colours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct GraphicsState {
  short mode = default_mode;
  Framebuffer screen;
  std::unique_ptr<Display> display;
  int text_row = 1;
  int text_column = 1;
  short text_colour = 15;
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

// A graphics mode needs somewhere to be seen. Without one the program
// cannot do its work; it says how to choose a display and ends normally.
void ensure_display(GraphicsState& s) {
  if (s.display) return;
  std::string error;
  s.display = open_display(window_width, window_height, error);
  if (s.display) return;
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s; %s\n", program_invocation_short_name, error.c_str(), display_choice_help());
  std::exit(0);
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
  ++s.text_column;
}

}  // namespace

short _setvideomode(short mode) {
  GraphicsState& s = state();
  if (mode == default_mode) {
    s.display.reset();  // gives the terminal or the window back
    s.screen = Framebuffer();
    s.mode = default_mode;
    return 1;
  }
  const std::optional<VideoMode> info = find_video_mode(mode);
  if (!info || !adapter_accepts(adapter_from_environment(), mode)) return 0;
  if (info->is_graphics) {
    ensure_display(s);
    s.screen = blank_screen(*info);
  } else {
    s.display.reset();
    s.screen = Framebuffer();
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
  s.display->present(s.screen);
  s.display->wait_for_key();
}

short current_video_mode() { return state().mode; }
Framebuffer& screen() { return state().screen; }

}  // namespace graphics
