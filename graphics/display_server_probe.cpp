/*
 * Tries to connect to the display servers the environment names and reports why each one failed.
 * DISPLAY is turned into a local socket or a TCP address, WAYLAND_DISPLAY into a socket path, and
 * both end in the same non-blocking connect. One deadline, a point in time and not a duration, is
 * handed down through the steps, so that each poll waits only for what the earlier ones left. The
 * helpers that connect return a descriptor the caller must close, or -1 with a reason.
 */
#include "display_server_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "unique_fd.h"

namespace graphics {
namespace {

using Clock = std::chrono::steady_clock;

// A variable set to nothing counts as unset, so callers that get a pointer have at least one
// character to look at.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Stops at 0 because poll takes a negative timeout as a wait without limit.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking connect that gives up at the deadline; the connected
// socket's descriptor, or -1 with errno's text in why.
int connectBy(const sockaddr* address, socklen_t length, int family, int type, Clock::time_point deadline,
               std::string& why) {
  const int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (::connect(fd, address, length) == 0) return fd;
  // The connection is still being made. The socket turns writable when the attempt ends, well or
  // badly, and SO_ERROR then tells which: a refused connection gives ECONNREFUSED, which goes into
  // errno for the message below.
  if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (::poll(&p, 1, remainingMs(deadline)) > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0) {
      if (error == 0) return fd;
      errno = error;
    } else {
      errno = ETIMEDOUT;
    }
  }
  // The text is taken before close, which may change errno.
  why = std::strerror(errno);
  ::close(fd);
  return -1;
}

int connectLocal(const std::string& path, bool abstract, Clock::time_point deadline, std::string& why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with NUL
  // The >= keeps a byte free for the NUL that ends a path: with a sun_path of 108 bytes, 107
  // characters is the longest path that passes.
  if (path.size() + offset >= sizeof address.sun_path) {
    why = "the socket's name is too long";
    return -1;
  }
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name is ended by the length alone, so a trailing NUL would become part of it and
  // match no server; a path counts its NUL. For the 17 characters of /tmp/.X11-unix/X0 both come
  // to the offset of sun_path plus 18.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return connectBy(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX, SOCK_STREAM, deadline, why);
}

int connectTcp(const std::string& host, int port, Clock::time_point deadline, std::string& why) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); failed != 0) {
    why = ::gai_strerror(failed);
    return -1;
  }
  int fd = -1;
  // A host may have several addresses, such as IPv6 and IPv4. They are tried in order until one
  // connects, all against the same deadline; if none does, why holds the last one's reason.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next)
    fd = connectBy(a->ai_addr, a->ai_addrlen, a->ai_family, a->ai_socktype, deadline, why);
  ::freeaddrinfo(found);
  return fd;
}

// The X11 display string: [protocol/][host]:number[.screen]. Xlib connects to
// the local socket (abstract first) when the host is empty or "unix", else
// by TCP to port 6000 + number.
int connectX11(std::string_view display, Clock::time_point deadline, std::string& why) {
  std::string_view protocol;
  // A slash is a protocol's end only when it stands before the last colon: "tcp/host:0" splits
  // into "tcp" and "host:0".
  if (const auto slash = display.find('/'); slash != std::string_view::npos && slash < display.rfind(':')) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) {
    why = "not an X display name";
    return -1;
  }
  const std::string host(display.substr(0, colon));
  const std::string_view rest = display.substr(colon + 1);
  // The screen is cut off, since it does not affect the address: ":0.1" gives an empty host and
  // number 0, "host:10.0" gives number 10 and so port 6010.
  const std::string number(rest.substr(0, rest.find('.')));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    why = "not an X display name";
    return -1;
  }
  if (host.empty() || host == "unix" || protocol == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    const int fd = connectLocal(path, true, deadline, why);
    // The second try overwrites why, so a failure of both is reported with the reason of the
    // socket file.
    return fd >= 0 ? fd : connectLocal(path, false, deadline, why);
  }
  return connectTcp(host, 6000 + std::atoi(number.c_str()), deadline, why);
}

// The opening of an X connection (X Window System Protocol, "Connection
// Setup"): byte order 'l', protocol 11.0, no authorization. Any reply, even
// a refusal, shows that the server is there and answers.
bool xServerReplies(int fd, Clock::time_point deadline) {
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // MSG_NOSIGNAL turns a connection the server has already closed into a failed send; otherwise
  // SIGPIPE would end the program.
  if (::send(fd, setup, sizeof setup, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof setup)) return false;
  pollfd p{fd, POLLIN, 0};
  unsigned char reply = 0;
  // One byte is enough. A server that closes without replying also wakes the poll, but recv then
  // returns 0 and this counts as no answer.
  return ::poll(&p, 1, remainingMs(deadline)) > 0 && ::recv(fd, &reply, 1, 0) == 1;
}

// An empty optional means success here and in waylandFails; a string is the reason for the
// failure.
std::optional<std::string> x11Fails(const char* display, Clock::time_point deadline) {
  std::string why;
  const dos::UniqueFd socket(connectX11(display, deadline, why));
  if (socket.get() < 0) return "no X server at DISPLAY=" + std::string(display) + " (" + why + ")";
  if (!xServerReplies(socket.get(), deadline))
    return "the X server at DISPLAY=" + std::string(display) + " does not answer";
  return std::nullopt;
}

// An accepted connection is enough here; nothing is sent. A name that starts with a slash is used
// as it is, any other is put under the runtime folder: wayland-0 in /run/user/1000 becomes
// /run/user/1000/wayland-0.
std::optional<std::string> waylandFails(const char* name, Clock::time_point deadline) {
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = variable("XDG_RUNTIME_DIR");
    if (runtime == nullptr) return "WAYLAND_DISPLAY=" + path + " without XDG_RUNTIME_DIR";
    path = std::string(runtime) + "/" + path;
  }
  std::string why;
  const dos::UniqueFd socket(connectLocal(path, false, deadline, why));
  if (socket.get() < 0) return "no Wayland server at " + path + " (" + why + ")";
  return std::nullopt;
}

}  // namespace

bool displayServerNamed() { return variable("DISPLAY") != nullptr || variable("WAYLAND_DISPLAY") != nullptr; }

bool displayServerAnswers(std::chrono::milliseconds patience, std::string& why) {
  // Set once for both servers, so patience bounds their waits together. If DISPLAY uses it all up,
  // a Wayland socket that connects at once still succeeds, because connect is tried before any
  // poll.
  const Clock::time_point deadline = Clock::now() + patience;
  why.clear();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = variable(name);
    if (value == nullptr) continue;
    const std::optional<std::string> failed =
        std::string_view(name) == "DISPLAY" ? x11Fails(value, deadline) : waylandFails(value, deadline);
    if (!failed) return true;
    // With both variables set and both servers failing, the two reasons are joined by "; ".
    why += (why.empty() ? "" : "; ") + *failed;
  }
  if (why.empty()) why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

}  // namespace graphics
