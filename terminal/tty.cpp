/*
 * Takes a terminal over and gives it back, with the modes read once at construction as the
 * reference for both. The object keeps the descriptors and those modes, while the switching goes
 * through terminal_signals, whose state is shared by the process. armed_ records that this object
 * has handed its terminal over there: the first hold() does so, later ones reuse it, and the
 * destructor undoes it.
 */
#include "tty.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "terminal_signals.h"

namespace terminal {

namespace {

bool isVirtualConsole(int fd) {
  char type = 0;
  // KDGKBTYPE is a console request that other terminals refuse, so success alone is the answer and
  // the type is dropped.
  return ::ioctl(fd, KDGKBTYPE, &type) == 0;
}

// Derived from the modes as found, so changing from one mode to another leaves nothing of the
// previous one behind.
termios heldModes(const termios& original, InputMode mode) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (mode != InputMode::keysWithSignals) {
    // Without ISIG, Ctrl-C arrives as the key it was under DOS (code 3).
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
  if (mode == InputMode::raw) {
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

Tty Tty::session() {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return Tty(STDIN_FILENO, STDOUT_FILENO, dos::UniqueFd());
  dos::UniqueFd fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) throw std::runtime_error("no terminal to run on");
  // Read before the call: arguments are evaluated in no fixed order, so fd.get() beside
  // std::move(fd) could run after the move.
  const int tty = fd.get();
  return Tty(tty, tty, std::move(fd));
}

Tty::Tty(int inFd, int outFd) : Tty(inFd, outFd, dos::UniqueFd()) {}

Tty::Tty(int inFd, int outFd, dos::UniqueFd owned)
    : inFd_(inFd), outFd_(outFd), owned_(std::move(owned)), virtualConsole_(isVirtualConsole(inFd)) {
  if (::tcgetattr(inFd_, &original_) != 0) throw std::runtime_error("the terminal cannot be set up");
}

// armed_ moves along with the descriptors, so the source's destructor does not disarm the terminal
// the new object now holds.
Tty::Tty(Tty&& other) noexcept
    : inFd_(std::exchange(other.inFd_, -1)),
      outFd_(std::exchange(other.outFd_, -1)),
      owned_(std::move(other.owned_)),
      armed_(std::exchange(other.armed_, false)),
      virtualConsole_(other.virtualConsole_),
      original_(other.original_) {}

Tty::~Tty() {
  if (armed_) terminal_signals::disarm();
}

TerminalSize windowSize(int fd) {
  winsize size{};
  // A zero count would also divide by zero below; 1280 pixels over 80 columns make cells 16 wide.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col, size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

// When the terminal is gone, SIGHUP ends the program.
void Tty::write(std::string_view bytes) const { writeAll(outFd_, bytes); }

void Tty::hold(InputMode mode, std::string_view enter, std::string_view leave) {
  if (!armed_) {
    terminal_signals::arm(inFd_, outFd_, original_);
    armed_ = true;
  }
  terminal_signals::hold(heldModes(original_, mode), enter, leave);
}

void Tty::release() {
  if (armed_) terminal_signals::release();
}

void Tty::lend(std::string_view handOver) {
  if (armed_) terminal_signals::release(handOver);
  // Done even when nothing was held, so returned() must follow each lend().
  terminal_signals::ignoreInterrupts(true);
}

void Tty::returned() { terminal_signals::ignoreInterrupts(false); }

bool Tty::holding() const { return armed_ && terminal_signals::holding(); }

bool Tty::takeResize() { return terminal_signals::takeResize(); }
bool Tty::takeRedraw() { return terminal_signals::takeRedraw(); }

}  // namespace terminal
