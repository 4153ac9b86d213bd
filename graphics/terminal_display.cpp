#include "terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "display_module_abi.h"
#include "display_modules.h"
#include "terminal_session.h"

extern char** environ;

namespace graphics {
namespace {

class TerminalDisplay final : public Display {
 public:
  // With a key to wait for, the chart takes the alternate screen, which gives
  // the user's screen back afterwards. Without one it would vanish at once
  // there, so it is drawn where the cursor is and stays.
  explicit TerminalDisplay(RenderTerminalImage render) : render_(render), full_screen_(stdin_is_terminal()) {
    // Alternate screen, cursor hidden; undone in the same order on leaving.
    if (full_screen_) enter_terminal_screen("\x1b[?1049h\x1b[?25l\x1b[2J", "\x1b[?25h\x1b[?1049l");
  }
  ~TerminalDisplay() override { leave_terminal_screen(); }

  void present(const Framebuffer& fb) override {
    winsize size{};
    int columns = 80;
    int rows = 24;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 1) {
      columns = size.ws_col;
      rows = size.ws_row;
    }
    const int cell_width = size.ws_xpixel > 0 ? size.ws_xpixel / columns : 0;
    const int cell_height = size.ws_ypixel > 0 ? size.ws_ypixel / rows : 0;
    // Every mode filled a 4:3 monitor; 320-pixel modes are doubled so the
    // glyphs stay sharp.
    const int width = fb.width < 640 ? fb.width * 2 : fb.width;
    const int height = width * 3 / 4;
    const std::vector<std::uint32_t> rgb = fb.to_display_rgb(width, height);
    // The last row stays free: printing into it would scroll the picture.
    char* text = render_(rgb.data(), width, height, columns, rows - 1, cell_width, cell_height, environ);
    if (text == nullptr) return;
    shown_ = text;
    std::free(text);
    show();
  }

  // After a stop the screen is cleared again: the picture once more.
  void wait_for_key() override { wait_for_terminal_key([this] { show(); }); }

 private:
  void show() {
    std::fputs(full_screen_ ? "\x1b[H" : "", stdout);
    std::fputs(shown_.c_str(), stdout);
    std::fputs(full_screen_ ? "" : "\r\n", stdout);
    std::fflush(stdout);
  }

  RenderTerminalImage render_;
  bool full_screen_;
  std::string shown_;
};

}  // namespace

std::unique_ptr<Display> open_terminal_display(std::string& error) {
  void* symbol = display_module_symbol("mlog_display_terminal.so", "mlog_render_terminal_image", error);
  if (symbol == nullptr) return nullptr;
  std::fflush(stdout);
  return std::make_unique<TerminalDisplay>(reinterpret_cast<RenderTerminalImage>(symbol));
}

}  // namespace graphics
