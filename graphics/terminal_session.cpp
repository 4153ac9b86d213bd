#include "terminal_session.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace graphics {
namespace {

// Everything the signal handler reads is plain static data: it may only make
// async-signal-safe calls.
termios saved_termios{};
volatile std::sig_atomic_t raw_input_active = 0;
std::array<char, 64> leave_sequence{};
volatile std::sig_atomic_t leave_length = 0;

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void restore_terminal() {
  if (raw_input_active != 0) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
    raw_input_active = 0;
  }
  if (leave_length > 0) {
    write_all(STDOUT_FILENO, leave_sequence.data(), static_cast<std::size_t>(leave_length));
    leave_length = 0;
  }
}

constexpr std::array fatal_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void on_fatal_signal(int signal_number) {
  restore_terminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void install_signal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action{};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  for (int s : fatal_signals) ::sigaction(s, &action, nullptr);
}

}  // namespace

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

void wait_for_terminal_key() {
  if (!stdin_is_terminal() || ::tcgetattr(STDIN_FILENO, &saved_termios) != 0) return;
  install_signal_handlers();
  termios raw = saved_termios;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_input_active = 1;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  std::array<char, 64> bytes{};
  if (::read(STDIN_FILENO, bytes.data(), bytes.size()) > 0) {
    // An arrow or function key arrives as several bytes: take them all, so
    // none is left for the shell.
    pollfd more{STDIN_FILENO, POLLIN, 0};
    while (::poll(&more, 1, 30) > 0 && ::read(STDIN_FILENO, bytes.data(), bytes.size()) > 0) {
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
  raw_input_active = 0;
}

void enter_terminal_screen(std::string_view enter, std::string_view leave) {
  install_signal_handlers();
  const std::size_t n = std::min(leave.size(), leave_sequence.size());
  std::copy_n(leave.begin(), n, leave_sequence.begin());
  leave_length = static_cast<std::sig_atomic_t>(n);
  write_all(STDOUT_FILENO, enter.data(), enter.size());
}

void leave_terminal_screen() { restore_terminal(); }

}  // namespace graphics
