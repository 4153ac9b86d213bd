#include "terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal_signals.h"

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

// What puts the terminal back: while we have it, and while a child has it.
std::string leaveSequence(bool kittyPushed, ScreenBuffer buffer) {
  std::string leave = std::string(resetLook) + std::string(wrapOn);
  if (kittyPushed) leave += popKittyFlags;
  return leave + std::string(buffer == ScreenBuffer::alternate ? leaveAltScreen : belowPicture);
}

bool isVirtualConsole(int fd) {
  char type = 0;
  return ::ioctl(fd, KDGKBTYPE, &type) == 0;
}

bool offersKittyKeys(bool virtualConsole) {
  const char* term = std::getenv("TERM");
  if (virtualConsole || term == nullptr) return false;
  std::string_view name(term);
  return name != "dumb" && name.substr(0, 5) != "linux";
}

int openTerminal(bool& owned) {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    owned = false;
    return STDIN_FILENO;
  }
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("no terminal to run on");
  owned = true;
  return fd;
}

}  // namespace

Terminal::Terminal(ScreenBuffer buffer)
    : inFd_(openTerminal(ownsFd_)),
      outFd_(ownsFd_ ? inFd_ : STDOUT_FILENO),
      virtualConsole_(isVirtualConsole(inFd_)),
      kittyKeys_(offersKittyKeys(virtualConsole_)),
      buffer_(buffer),
      renderer_([this](std::string_view bytes) { write(bytes); },
                virtualConsole_ ? ColourDepth::basic16
                                : colourDepthFromEnvironment(std::getenv("TERM"), std::getenv("COLORTERM")),
                TerminalSize{}),
      keyboard_(inFd_, virtualConsole_, [this] { followResize(); }),
      speaker_(inFd_, virtualConsole_, [this](std::string_view bytes) { write(bytes); }) {
  if (::tcgetattr(inFd_, &original_) != 0) {
    if (ownsFd_) ::close(inFd_);
    throw std::runtime_error("the terminal cannot be set up");
  }
  terminal_signals::arm(inFd_, outFd_, original_, leaveSequence(kittyKeys_, buffer_));
  enterRawMode();
  write(std::string(buffer_ == ScreenBuffer::alternate ? enterAltScreen : clearMainScreen) +
        std::string(wrapOff) + std::string(kittyKeys_ ? pushKittyFlags : ""));
  renderer_.resize(querySize());
}

Terminal::~Terminal() {
  terminal_signals::disarm();
  if (ownsFd_) ::close(inFd_);
}

void Terminal::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t done = ::write(outFd_, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;  // the terminal is gone; SIGHUP ends the program
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

void Terminal::enterRawMode() const {
  termios raw = original_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Without ISIG, Ctrl-C arrives as the key it was under DOS (code 3).
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(inFd_, TCSANOW, &raw);
}

TerminalSize Terminal::querySize() const {
  winsize size{};
  if (::ioctl(outFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

void Terminal::followResize() {
  if (!terminal_signals::takeResize()) return;
  renderer_.resize(querySize());
  write(renderer_.repaint());
}

void Terminal::SessionDisplay::show(const console::VideoMemory& video, const console::CursorState& cursor, int border) {
  if (terminal_signals::takeResize()) terminal_.renderer_.resize(terminal_.querySize());
  terminal_.renderer_.show(video, cursor, border);
}

void Terminal::SessionDisplay::handOver(std::uint8_t currentAttribute) {
  Terminal& t = terminal_;
  t.renderer_.handOver(currentAttribute);
  if (t.kittyKeys_) t.write(popKittyFlags);
  terminal_signals::setLeaveSequence(leaveSequence(false, t.buffer_));
  ::tcsetattr(t.inFd_, TCSANOW, &t.original_);
}

void Terminal::SessionDisplay::takeBack() {
  Terminal& t = terminal_;
  t.enterRawMode();
  t.write(std::string(wrapOff) + std::string(t.kittyKeys_ ? pushKittyFlags : ""));
  terminal_signals::setLeaveSequence(leaveSequence(t.kittyKeys_, t.buffer_));
  t.renderer_.takeBack();
  if (terminal_signals::takeResize()) t.renderer_.resize(t.querySize());
}

}  // namespace terminal
