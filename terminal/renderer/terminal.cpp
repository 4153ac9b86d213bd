#include "terminal.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace terminal {

namespace {

constexpr std::string_view enterAltScreen = "\x1B[?1049h", leaveAltScreen = "\x1B[?1049l";
constexpr std::string_view wrapOff = "\x1B[?7l", wrapOn = "\x1B[?7h";
// Kitty keyboard flags: disambiguate (1), every key as an escape code (8) so
// that the lock state comes with each, and with it the text the key produced
// (16) or at least its shifted form (4), so that typing keeps the user's layout.
constexpr std::string_view pushKittyFlags = "\x1B[>29u", popKittyFlags = "\x1B[<u";
constexpr std::string_view resetLook = "\x1B[0m\x1B[?25h\x1B[0 q";

// The shell's prompt goes on the picture's last row, which no dialog uses, so
// that the picture does not scroll on a terminal of exactly 25 rows.
constexpr std::string_view belowPicture = "\x1B[25;1H\x1B[K";
constexpr std::string_view clearMainScreen = "\x1B[0m\x1B[H\x1B[2J";

bool offersKittyKeys(bool virtualConsole) {
  const char* term = std::getenv("TERM");
  if (virtualConsole || term == nullptr) return false;
  std::string_view name(term);
  return name != "dumb" && name.substr(0, 5) != "linux";
}

}  // namespace

Terminal::Terminal(ScreenBuffer buffer)
    : tty_(Tty::session()),
      kittyKeys_(offersKittyKeys(tty_.virtualConsole())),
      buffer_(buffer),
      renderer_([this](std::string_view bytes) { tty_.write(bytes); },
                tty_.virtualConsole() ? ColourDepth::basic16
                                      : colourDepthFromEnvironment(std::getenv("TERM"), std::getenv("COLORTERM")),
                TerminalSize{}),
      keyboard_(tty_.in(), tty_.virtualConsole(), [this] { beforeWait(); }),
      speaker_(tty_.in(), tty_.virtualConsole(), [this](std::string_view bytes) { tty_.write(bytes); }) {
  take();
  if (buffer_ == ScreenBuffer::main) tty_.write(clearMainScreen);
  renderer_.resize(tty_.size());
}

Terminal::~Terminal() { tty_.release(); }

void Terminal::take() {
  const std::string kitty(kittyKeys_ ? pushKittyFlags : "");
  const std::string enter =
      std::string(buffer_ == ScreenBuffer::alternate ? enterAltScreen : "") + std::string(wrapOff) + kitty;
  const std::string leave = std::string(resetLook) + std::string(wrapOn) +
                            std::string(kittyKeys_ ? popKittyFlags : "") +
                            std::string(buffer_ == ScreenBuffer::alternate ? leaveAltScreen : belowPicture);
  tty_.hold(InputMode::raw, enter, leave);
}

bool Terminal::followTerminal() {
  const bool resized = Tty::takeResize();
  const bool stopped = Tty::takeRedraw();
  if (resized) renderer_.resize(tty_.size());
  if (stopped) renderer_.invalidate();
  return resized || stopped;
}

void Terminal::beforeWait() {
  if (followTerminal()) tty_.write(renderer_.repaint());
}

void Terminal::SessionDisplay::show(const console::VideoMemory& video, const console::CursorState& cursor, int border) {
  terminal_.followTerminal();
  terminal_.renderer_.show(video, cursor, border);
}

void Terminal::SessionDisplay::handOver(std::uint8_t currentAttribute) {
  Terminal& t = terminal_;
  std::string handOver = t.renderer_.handOverBytes(currentAttribute);
  if (t.kittyKeys_) handOver += popKittyFlags;
  t.tty_.lend(handOver);
}

void Terminal::SessionDisplay::takeBack() {
  Terminal& t = terminal_;
  t.tty_.returned();
  t.take();
  t.renderer_.takeBack();
  t.followTerminal();
}

}  // namespace terminal
