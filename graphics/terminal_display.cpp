#include "terminal_display.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cell_output.h"
#include "display_module_abi.h"
#include "display_modules.h"
#include "graphics_query.h"
#include "key_reader.h"
#include "terminal_characters.h"
#include "terminal_description.h"
#include "terminal_key.h"
#include "tty.h"
#include "write_all.h"

extern char** environ;

namespace graphics {
namespace {

// The terminal's description (terminal_description.h); for a terminal
// terminfo does not know, ECMA-48's sequences and no colours.
terminal::TerminalCapabilities chartTerminal() {
  try {
    return terminal::processCapabilities();
  } catch (const terminal::UnusableTerminal&) {
    terminal::TerminalCapabilities plain;
    plain.colours = terminal::ColourDepth::none;
    return plain;
  }
}

class TerminalDisplay final : public Display {
 public:
  // With a key to wait for, the chart takes the alternate screen, which gives
  // the user's screen back afterwards. Without one it would vanish at once
  // there, so it is drawn where the cursor is and stays.
  // A terminal that shows pixels gets the picture from chafa; one that has
  // only character cells gets the screen drawn in characters. Which it is
  // the environment's names say where they are certain (`pixels`), else the
  // terminal itself, asked once it is held.
  TerminalDisplay(RenderTerminalImage render, int pixels)
      : caps_(chartTerminal()), render_(render), pixels_(pixels), full_screen_(stdinIsTerminal()) {
    if (!full_screen_) return;
    // Alternate screen, cursor hidden; undone in the same order on leaving.
    tty_.emplace(STDIN_FILENO, STDOUT_FILENO);
    tty_->hold(terminal::InputMode::keys, caps_.enterAltScreen + caps_.hideCursor + caps_.clearScreen,
               caps_.showCursor + caps_.leaveAltScreen);
    if (pixels_ == mlog_pixels_none) pixels_ = askTerminal();
  }
  ~TerminalDisplay() override {
    if (tty_) tty_->release();
  }

  void present(const Framebuffer& fb) override {
    const terminal::TerminalSize size = terminal::windowSize(STDOUT_FILENO);
    // Every mode filled a 4:3 monitor; 320-pixel modes are doubled so the
    // glyphs stay sharp.
    const int width = fb.width < 640 ? fb.width * 2 : fb.width;
    const int height = width * 3 / 4;
    const std::vector<std::uint32_t> rgb = fb.toDisplayRgb(width, height);
    // The last row stays free: printing into it would scroll the picture.
    char* text = render_(rgb.data(), width, height, size.cols, size.rows - 1, size.cellWidth, size.cellHeight, pixels_,
                         environ);
    if (text == nullptr) return;
    shown_ = (full_screen_ ? caps_.moveTo(1, 1) : std::string()) + text;
    std::free(text);
    show();
  }

  CellScreen blankCells() const override {
    if (pixels_ != mlog_pixels_none) return {};
    const terminal::TerminalSize size = terminal::windowSize(STDOUT_FILENO);
    // Drawn where the cursor is, the last row stays for the line end after it.
    return CellScreen(size.cols, full_screen_ ? size.rows : size.rows - 1, charactersForTerminal(caps_.name));
  }

  void presentCells(const CellScreen& cells) override {
    shown_ = cellsToTerminal(cells, caps_.colours, full_screen_);
    show();
  }

  bool coversTerminal() const override { return full_screen_; }

  void whenResized(std::function<void()> redraw) override { resized_ = std::move(redraw); }

  // After a stop the screen is cleared again: the picture once more. After
  // a resize the chart is drawn again for the new size, on a cleared screen.
  void waitForKey() override {
    if (!tty_ || !tty_->holding()) return waitForTerminalKey();
    const auto resized = [this] {
      if (!resized_) return;
      terminal::writeAll(STDOUT_FILENO, caps_.clearScreen);
      resized_();
    };
    keys_.read(*tty_, [this] { show(); }, resized);
  }

 private:
  // A terminal that answers nothing within the wait gets the characters.
  static constexpr std::chrono::milliseconds answerWait{100};

  int askTerminal() {
    std::string typed;
    const terminal::PixelGraphics answer = terminal::askPixelGraphics(*tty_, answerWait, typed);
    keys_.typedAhead(typed);
    switch (answer) {
      case terminal::PixelGraphics::kitty: return mlog_pixels_kitty;
      case terminal::PixelGraphics::sixels: return mlog_pixels_sixels;
      default: return mlog_pixels_none;
    }
  }

  // The last picture, as written to the terminal.
  void show() const { terminal::writeAll(STDOUT_FILENO, shown_ + (full_screen_ ? "" : "\r\n")); }

  terminal::TerminalCapabilities caps_;
  RenderTerminalImage render_;
  int pixels_;  // an MlogPixelForm
  bool full_screen_;
  std::optional<terminal::Tty> tty_;  // the terminal, held for the chart's session when a key ends it
  terminal::KeyReader keys_;
  std::string shown_;
  std::function<void()> resized_;
};

}  // namespace

std::unique_ptr<Display> openTerminalDisplay(std::string& error) {
  void* render = displayModuleSymbol("mlog_display_terminal.so", "mlog_render_terminal_image", error);
  void* pixels = displayModuleSymbol("mlog_display_terminal.so", "mlog_terminal_pixels_by_name", error);
  if (render == nullptr || pixels == nullptr) return nullptr;
  std::fflush(stdout);
  return std::make_unique<TerminalDisplay>(reinterpret_cast<RenderTerminalImage>(render),
                                           reinterpret_cast<TerminalPixelsByName>(pixels)(environ));
}

std::string terminalClearScreen() { return stdoutIsTerminal() ? chartTerminal().clearScreen : std::string(); }

}  // namespace graphics
