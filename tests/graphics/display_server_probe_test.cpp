// Asking whether a display server answers, against stand-in servers on
// sockets of the test's own: one that answers the opening of a connection,
// one that accepts and then says nothing (as a stopped server does), and
// none at all. Each question is bounded by its patience.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "display_server_probe.h"
#include "temp_folder.h"

using namespace std::chrono_literals;

namespace {

enum class Server { answers, silent };

// A listening socket; `answers` writes one byte to whoever connects (an X
// server's reply begins with one), `silent` accepts and says nothing.
class StandIn {
 public:
  // Takes over a descriptor that is already bound and closes it in the destructor. The listen call
  // comes before the thread starts, so a connection made right after construction waits in the
  // queue instead of being refused.
  StandIn(int fd, Server kind) : fd_(fd) {
    ::listen(fd_, 4);
    // Clients are served one after another until accept fails, which is how the destructor ends
    // this loop.
    thread_ = std::thread([this, kind] {
      for (;;) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        if (kind == Server::answers) {
          char request[12];
          // MSG_WAITALL holds the reply back until all 12 bytes of the fixed part of an X
          // connection setup are in. The leading 'l' is the client's mark for little-endian byte
          // order; a shorter or different opening gets no byte, only the close.
          if (::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request && request[0] == 'l')
            (void)::send(client, "\x00", 1, MSG_NOSIGNAL);
        } else {
          // Longer than both the 300 ms patience and the 1000 ms the test allows, so a probe that
          // simply waited for the server to hang up would fail the time check.
          std::this_thread::sleep_for(1500ms);
        }
        ::close(client);
      }
    });
  }
  // The shutdown makes a blocked accept return an error, and without that the join would wait
  // forever. After a silent case the join also sits out what is left of the 1500 ms sleep.
  ~StandIn() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }

 private:
  int fd_;
  std::thread thread_;
};

// An abstract socket named as the X display `number` would be.
int xSocket(int number) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  // The first byte of sun_path stays zero, which is what makes the name abstract: no file appears
  // in /tmp and the name goes away with the socket.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // Every byte within the length belongs to an abstract name, so the padding must not be counted.
  // For display 500 the name has 19 characters, and the length is the offset of sun_path plus 1
  // plus 19.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 ? fd : -1;
}

// Listens on the loopback address only. Gives -1 when the port cannot be bound, which
// freeDisplayNumber takes as a sign to try the next number.
int tcpSocket(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int reuse = 1;  // the port again right after the last stand-in closed it
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

int unixSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and its last byte is never written, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

// A display number nobody uses, so the stand-in can take its names.
int freeDisplayNumber() {
  // Starting from the process id makes test processes running side by side likely to begin at
  // different numbers: id 12345 starts at 845 and tries TCP port 6845. A number counts only if
  // both its abstract name and its port can be bound, and both are released again because the
  // cases bind them anew.
  for (int n = 500 + ::getpid() % 3000;; ++n) {
    const int fd = xSocket(n);
    if (fd < 0) continue;
    ::close(fd);
    if (const int tcp = tcpSocket(6000 + n); tcp >= 0) {
      ::close(tcp);
      return n;
    }
  }
}

struct Answer {
  bool answers;
  std::string why;
  std::chrono::milliseconds took;
};

// A null argument removes the variable, so nothing set for an earlier case leaks into this one.
// The environment belongs to the whole process, which is why the test clears both variables at the
// end.
Answer ask(const char* display, const char* wayland) {
  for (auto [name, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland}})
    value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
  // The steady clock keeps a change of the system time out of the measurement.
  const auto start = std::chrono::steady_clock::now();
  Answer a;
  a.answers = graphics::displayServerAnswers(300ms, a.why);
  a.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return a;
}

TEST(DisplayServerProbeTest, OnlyAServerThatAnswersCounts) {
  const int n = freeDisplayNumber();
  const std::string local = ":" + std::to_string(n);
  const std::string by_tcp = "localhost:" + std::to_string(n) + ".0";
  mlogtest::TempFolder runtime("probe_runtime");
  ::setenv("XDG_RUNTIME_DIR", runtime.string().c_str(), 1);
  struct Case {
    const char* what;
    Server server;
    bool x_local, x_tcp, wayland;  // where the stand-in listens
    const char* display;
    const char* wayland_display;
    bool answers;
    // A part of the expected reason, searched for within the whole text.
    const char* why;
  };
  const Case cases[] = {
      {"a local X server that answers", Server::answers, true, false, false, local.c_str(), nullptr, true, ""},
      {"an X server by TCP", Server::answers, false, true, false, by_tcp.c_str(), nullptr, true, ""},
      {"a local X server that says nothing", Server::silent, true, false, false, local.c_str(), nullptr, false,
       "does not answer"},
      {"an X server by TCP that says nothing", Server::silent, false, true, false, by_tcp.c_str(), nullptr, false,
       "does not answer"},
      {"DISPLAY pointing at nothing", Server::answers, false, false, false, local.c_str(), nullptr, false,
       "no X server at DISPLAY="},
      {"not an X display name", Server::answers, false, false, false, "nothing", nullptr, false,
       "not an X display name"},
      {"a Wayland socket", Server::answers, false, false, true, nullptr, "wayland-test", true, ""},
      {"a Wayland name pointing at nothing", Server::answers, false, false, false, nullptr, "wayland-test", false,
       "no Wayland server"},
      {"a dead DISPLAY beside a live Wayland", Server::answers, false, false, true, local.c_str(), "wayland-test",
       true, ""},
      {"neither", Server::answers, false, false, false, nullptr, nullptr, false, "neither DISPLAY nor WAYLAND_DISPLAY"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<StandIn> x_local, x_tcp, wayland;
    if (c.x_local) x_local = std::make_unique<StandIn>(xSocket(n), c.server);
    if (c.x_tcp) x_tcp = std::make_unique<StandIn>(tcpSocket(6000 + n), c.server);
    ::unlink((runtime / "wayland-test").c_str());
    if (c.wayland) wayland = std::make_unique<StandIn>(unixSocket((runtime / "wayland-test").string()), c.server);
    const Answer a = ask(c.display, c.wayland_display);
    EXPECT_EQ(a.answers, c.answers) << c.what << ": " << a.why;
    EXPECT_NE(a.why.find(c.why), std::string::npos) << c.what << ": " << a.why;
    EXPECT_LT(a.took, 1000ms) << c.what << ": the patience bounds the question";
  }
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
