#include "graphics_library.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "bitmap_font.h"
#include "display_adapter.h"
#include "cell_screen.h"
#include "display_choice.h"
#include "raster.h"
#include "terminal_display.h"
#include "terminal_key.h"

namespace graphics {
namespace {

constexpr std::array<std::uint32_t, 16> ega_colours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace

struct GraphicsState {
  short mode = default_mode;
  Framebuffer screen;
  CellScreen cells;  // the screen in characters, for a display that shows them
  std::unique_ptr<Display> display;
  int text_row = 1;
  int text_column = 1;
  short textColour = 15;
  // A mode set blanks the text screen. On a terminal that held a graphics
  // mode this is done when text is shown there, so a program that shows
  // none leaves the user's screen as it was.
  bool text_screen_blank_pending = false;
  std::function<void(CellScreen&)> draw_cells_again;  // for a display that changes its size
};

namespace {

GraphicsState* installed = nullptr;  // the program's GraphicsLibrary

GraphicsState& state() {
  if (installed == nullptr) throw std::logic_error("the graphics library is used without a GraphicsLibrary");
  return *installed;
}

Framebuffer blankScreen(const VideoMode& mode) {
  Framebuffer fb(mode.width, mode.height, mode.colours);
  if (mode.colours == 16)
    fb.rgb = ega_colours;
  else
    fb.rgb[1] = 0xFFFFFF;
  return fb;
}

// A graphics mode that cannot be shown leaves the program nothing to do:
// the display is given back and the caller told why (and how to choose a
// display).
[[noreturn]] void endWithoutDisplay(GraphicsState& s, const std::string& why, bool with_help) {
  s.display.reset();
  std::fflush(stdout);
  throw DisplayUnavailable(with_help ? why + "; " + displayChoiceHelp() : why);
}

void ensureDisplay(GraphicsState& s, const VideoMode& mode) {
  if (s.display) return;
  std::string error;
  s.display = openDisplay(mode.width, mode.height, error);
  if (!s.display) endWithoutDisplay(s, error, true);
}

void drawTextCell(GraphicsState& s, char c) {
  const BitmapFont& font = fontForHeight(findVideoMode(s.mode)->font_height);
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
  fillRect(s.screen, {x, y, x + glyph_width - 1, y + font.height - 1}, 0);
  drawText(s.screen, font, x, y, std::string_view(&c, 1), s.textColour);
  // The same text position on the screen of characters, by proportion.
  if (!s.cells.empty()) {
    const int column = (s.text_column - 1) * s.cells.columns() / columns;
    const int row = (s.text_row - 1) * s.cells.rows() / rows;
    s.cells.text(column, row, std::string_view(&c, 1), s.textColour);
  }
  ++s.text_column;
}

// The cells drawn again in the display's new size, and shown.
void redrawCells(GraphicsState& s) {
  if (!s.display || !s.draw_cells_again) return;
  s.cells = s.display->blankCells();
  if (s.cells.empty()) return;
  s.cells.rgb = s.screen.rgb;
  s.cells.clear(0);
  s.draw_cells_again(s.cells);
  s.display->presentCells(s.cells);
}

void leaveDisplay(GraphicsState& s) {
  s.text_screen_blank_pending = s.display && s.display->coversTerminal();
  s.display.reset();  // gives the terminal or the window back
  s.screen = Framebuffer();
  s.cells = CellScreen();
  s.draw_cells_again = nullptr;
}

}  // namespace

GraphicsLibrary::GraphicsLibrary() : state_(std::make_unique<GraphicsState>()) {
  if (installed != nullptr) throw std::logic_error("a second GraphicsLibrary");
  installed = state_.get();
}

GraphicsLibrary::~GraphicsLibrary() {
  leaveDisplay(*state_);
  installed = nullptr;
}

short _setvideomode(short mode) {
  GraphicsState& s = state();
  if (mode == default_mode) {
    leaveDisplay(s);
    s.mode = default_mode;
    s.text_row = 1;
    s.text_column = 1;
    return 1;
  }
  const std::optional<VideoMode> info = findVideoMode(mode);
  if (!info || !adapterAccepts(adapterFromEnvironment(), mode)) return 0;
  if (info->is_graphics) {
    ensureDisplay(s, *info);
    s.screen = blankScreen(*info);
    s.cells = s.display->blankCells();
    s.cells.rgb = s.screen.rgb;
    s.cells.clear(0);
  } else {
    leaveDisplay(s);
  }
  s.mode = mode;
  s.draw_cells_again = nullptr;
  s.text_row = 1;
  s.text_column = 1;
  s.textColour = static_cast<short>(info->colours == 16 ? 15 : 1);
  return 1;
}

void _outtext(const char* text) {
  GraphicsState& s = state();
  if (s.screen.pixels.empty()) {
    // The top-left text position of the blank text screen.
    if (s.text_screen_blank_pending) std::fputs(terminalClearScreen().c_str(), stdout);
    s.text_screen_blank_pending = false;
    std::fputs(text, stdout);
    std::fflush(stdout);
    return;
  }
  for (const char* p = text; *p != '\0'; ++p) drawTextCell(s, *p);
}

void _settextposition(short row, short column) {
  state().text_row = row < 1 ? 1 : row;
  state().text_column = column < 1 ? 1 : column;
}

short _settextcolor(short colour) {
  const short previous = state().textColour;
  state().textColour = colour;
  return previous;
}

void waitForKey() {
  GraphicsState& s = state();
  if (!s.display) {
    waitForTerminalKey();
    return;
  }
  std::fflush(stdout);
  if (s.cells.empty())
    s.display->present(s.screen);
  else
    s.display->presentCells(s.cells);
  if (const std::string failure = s.display->failure(); !failure.empty()) endWithoutDisplay(s, failure, false);
  if (!s.cells.empty()) s.display->whenResized([&s] { redrawCells(s); });
  s.display->waitForKey();
  if (const std::string failure = s.display->failure(); !failure.empty()) endWithoutDisplay(s, failure, false);
}

bool displayCoversTerminal() {
  const GraphicsState& s = state();
  return s.display && s.display->coversTerminal();
}

short currentVideoMode() { return state().mode; }
Framebuffer& screen() { return state().screen; }

void drawCellsAgainWith(std::function<void(CellScreen&)> draw) { state().draw_cells_again = std::move(draw); }

CellScreen* cellScreen() {
  GraphicsState& s = state();
  return s.cells.empty() ? nullptr : &s.cells;
}

}  // namespace graphics
