#include "terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cell_output.h"
#include "display_module_abi.h"
#include "display_modules.h"
#include "terminal_capabilities.h"
#include "terminal_characters.h"
#include "terminal_session.h"

extern char** environ;

namespace graphics {
namespace {

class TerminalDisplay final : public Display {
 public:
  // With a key to wait for, the chart takes the alternate screen, which gives
  // the user's screen back afterwards. Without one it would vanish at once
  // there, so it is drawn where the cursor is and stays.
  // A terminal that shows pixels gets the picture from chafa; one that has
  // only character cells gets the screen drawn in characters.
  TerminalDisplay(RenderTerminalImage render, bool shows_pixels)
      : render_(render), shows_pixels_(shows_pixels), full_screen_(stdinIsTerminal()) {
    // Alternate screen, cursor hidden; undone in the same order on leaving.
    if (full_screen_) enterTerminalScreen("\x1b[?1049h\x1b[?25l\x1b[2J", "\x1b[?25h\x1b[?1049l");
  }
  ~TerminalDisplay() override { leaveTerminalScreen(); }

  void present(const Framebuffer& fb) override {
    const winsize size = terminalSize();
    const int cell_width = size.ws_xpixel > 0 ? size.ws_xpixel / size.ws_col : 0;
    const int cell_height = size.ws_ypixel > 0 ? size.ws_ypixel / size.ws_row : 0;
    // Every mode filled a 4:3 monitor; 320-pixel modes are doubled so the
    // glyphs stay sharp.
    const int width = fb.width < 640 ? fb.width * 2 : fb.width;
    const int height = width * 3 / 4;
    const std::vector<std::uint32_t> rgb = fb.toDisplayRgb(width, height);
    // The last row stays free: printing into it would scroll the picture.
    char* text = render_(rgb.data(), width, height, size.ws_col, size.ws_row - 1, cell_width, cell_height, environ);
    if (text == nullptr) return;
    shown_ = std::string(full_screen_ ? "\x1b[H" : "") + text;
    std::free(text);
    show();
  }

  CellScreen blankCells() const override {
    if (shows_pixels_) return {};
    const winsize size = terminalSize();
    // Drawn where the cursor is, the last row stays for the line end after it.
    return CellScreen(size.ws_col, full_screen_ ? size.ws_row : size.ws_row - 1, charactersForTerminal());
  }

  void presentCells(const CellScreen& cells) override {
    shown_ = cellsToTerminal(cells, terminalColours(), full_screen_);
    show();
  }

  bool coversTerminal() const override { return full_screen_; }

  // After a stop the screen is cleared again: the picture once more.
  void waitForKey() override { waitForTerminalKey([this] { show(); }); }

 private:
  // 80x24 where the terminal does not say.
  static winsize terminalSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row < 2) {
      size.ws_col = 80;
      size.ws_row = 24;
    }
    return size;
  }

  // The colours terminfo gives the terminal; none for one it does not know.
  static terminal::ColourDepth terminalColours() {
    try {
      return terminal::readCapabilities(std::getenv("TERM"), std::getenv("COLORTERM"), false).colours;
    } catch (const terminal::UnusableTerminal&) {
      return terminal::ColourDepth::none;
    }
  }

  // The last picture, as written to the terminal.
  void show() {
    std::fputs(shown_.c_str(), stdout);
    std::fputs(full_screen_ ? "" : "\r\n", stdout);
    std::fflush(stdout);
  }

  RenderTerminalImage render_;
  bool shows_pixels_;
  bool full_screen_;
  std::string shown_;
};

}  // namespace

std::unique_ptr<Display> openTerminalDisplay(std::string& error) {
  void* render = displayModuleSymbol("mlog_display_terminal.so", "mlog_render_terminal_image", error);
  void* pixels = displayModuleSymbol("mlog_display_terminal.so", "mlog_terminal_shows_pixels", error);
  if (render == nullptr || pixels == nullptr) return nullptr;
  std::fflush(stdout);
  return std::make_unique<TerminalDisplay>(reinterpret_cast<RenderTerminalImage>(render),
                                           reinterpret_cast<TerminalShowsPixels>(pixels)(environ) != 0);
}

}  // namespace graphics
