/*
 * Starts a program on the slave side of a pseudo-terminal and plays both keyboard and terminal
 * window on the master side. Output comes in through pump(), which appends it to transcript_,
 * feeds it to screen_ and sends the emulator's replies back; the waits are loops around it. send()
 * pumps in turn when the terminal takes no more input. How the program ended is kept in status_ by
 * reap(), on which running(), signal() and the waits rely.
 */
#include "pty_screen.h"

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace mlogtest {

namespace {

std::vector<std::string> terminalEnvironment(const PtyOptions& options) {
  Environment env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
  for (const auto& [name, value] : options.env) env.insert_or_assign(name, value);
  return childEnvironment(env);
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged; the
// closing null ends the array for execvpe.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

std::string builtProgram(std::string_view name) { return std::string(MLOG_BIN_DIR "/") + std::string(name); }

PtyScreen::PtyScreen(PtyOptions options)
    : screen_(options.rows, options.cols, options.utf8), emulatorAnswers_(options.emulatorAnswers) {
  if (options.argv.empty()) throw std::invalid_argument("PtyScreen: no program");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::tcgetattr(slave_, &initialModes_);

  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> env = terminalEnvironment(options);
  std::vector<char*> envp = pointers(env);
  std::vector<char*> argv = pointers(options.argv);
  const char* dir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

  // Taken before the fork, because getpid() in the child would give the child's own number.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  // Only a session leader can take a controlling terminal, so setsid() comes before TIOCSCTTY. The
  // dup2 copies do not inherit FD_CLOEXEC: descriptors 0 to 2 survive the exec while slave_ itself
  // closes.
  if (pid_ == 0) {
    ::setsid();
    dieWithParent(parent);
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    ::dup2(slave_, STDERR_FILENO);
    // The test runner may ignore or block signals; the program must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across exec, so the defaults are set here.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH}) ::signal(sig, SIG_DFL);
    limitFileSize(options.fileSizeLimit);
    if (dir != nullptr && ::chdir(dir) != 0) ::_exit(127);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

PtyScreen::~PtyScreen() {
  // The whole session: a job the program or a test's shell started in a
  // process group of its own too.
  endSession(pid_);
  reap(true);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void PtyScreen::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(master_, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // the program is not reading: let its output drain
        pump(Duration(1));
        continue;
      }
      throw std::runtime_error(std::string("PtyScreen::send: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

bool PtyScreen::pump(Duration timeout) {
  pollfd p{master_, POLLIN, 0};
  // The master does not block, so the loop below reads until nothing is left. After hangUp() the
  // descriptor is -1, which poll ignores: the call just waits out the timeout and returns false.
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  bool got = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got = true;
    transcript_.append(buffer, static_cast<std::size_t>(n));
    screen_.write(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  // The replies are taken even when they are not sent, so dropped ones do not pile up.
  if (std::string replies = screen_.takeReplies(); !replies.empty() && emulatorAnswers_) send(replies);
  return got;
}

bool PtyScreen::waitUntil(const std::function<bool()>& predicate, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    auto left = std::chrono::duration_cast<Duration>(deadline - Clock::now());
    if (left <= Duration(0)) return false;
    // Bounded steps so that a program that has ended (no more output) is seen.
    if (!pump(std::min(left, Duration(20))) && !running()) {
      // What the program wrote just before it ended may still lie in the terminal, so it is taken
      // in before the last check.
      pump();
      return predicate();
    }
  }
}

bool PtyScreen::waitForText(int row, std::string_view text, Duration timeout) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, timeout);
}

bool PtyScreen::waitForQuiet(Duration quiet, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline)
    if (!pump(quiet)) return true;
  return false;
}

void PtyScreen::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  screen_.resize(rows, cols);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtyScreen::signal(int signalNumber) {
  // Once reaped, the process number may belong to another process, so nothing is sent.
  if (pid_ > 0 && !status_) ::kill(pid_, signalNumber);
}

void PtyScreen::hangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyScreen::reap(bool block) {
  // A process can be collected only once, so a known status is kept. With WNOHANG waitpid gives 0
  // while the program runs, and status_ stays empty.
  if (status_ || pid_ <= 0) return;
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == pid_) status_ = status;
}

bool PtyScreen::running() {
  reap(false);
  return !status_;
}

// Pumping while it waits keeps a program with much output from blocking on a full terminal buffer
// and never reaching its end.
std::optional<int> PtyScreen::waitForExit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running() && Clock::now() < deadline) pump(Duration(10));
  pump();
  return status_;
}

int PtyScreen::exitCode(Duration timeout) {
  auto status = waitForExit(timeout);
  if (!status) return -1;
  if (WIFEXITED(*status)) return WEXITSTATUS(*status);
  // Signal 9 gives -128 - 9 = -137, which cannot be mistaken for the -1 of a timeout.
  if (WIFSIGNALED(*status)) return -128 - WTERMSIG(*status);
  return -1;
}

termios PtyScreen::modes() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

}  // namespace mlogtest
