#include "key_source.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace command {

std::optional<char> ScriptedKeys::readKey() {
  while (next_ < keys_.size() && (keys_[next_] == '\n' || keys_[next_] == '\r')) ++next_;
  if (next_ >= keys_.size()) return std::nullopt;
  return keys_[next_++];
}

namespace {

termios savedTerminal{};

// A signal during the read must not leave the terminal in raw mode.
void restoreAndReraise(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

std::optional<char> readByte() {
  for (;;) {
    char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

std::optional<char> readTerminalKey() {
  if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return readByte();
  termios raw = savedTerminal;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  struct sigaction restore {}, oldInt {}, oldTerm {}, oldHup {};
  restore.sa_handler = restoreAndReraise;
  sigemptyset(&restore.sa_mask);
  ::sigaction(SIGINT, &restore, &oldInt);
  ::sigaction(SIGTERM, &restore, &oldTerm);
  ::sigaction(SIGHUP, &restore, &oldHup);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  std::optional<char> key = readByte();
  // The rest of an escape sequence belongs to the same key.
  pollfd more{STDIN_FILENO, POLLIN, 0};
  while (key && *key == '\x1b' && ::poll(&more, 1, 30) > 0) {
    char rest[16];
    if (::read(STDIN_FILENO, rest, sizeof rest) <= 0) break;
  }

  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGHUP, &oldHup, nullptr);
  return key;
}

}  // namespace

std::optional<char> StandardInputKeys::readKey() {
  if (::isatty(STDIN_FILENO)) return readTerminalKey();
  // Piped answers may stand one to a line: the line ends are no keys.
  for (;;) {
    std::optional<char> key = readByte();
    if (!key || (*key != '\n' && *key != '\r')) return key;
  }
}

}  // namespace command
