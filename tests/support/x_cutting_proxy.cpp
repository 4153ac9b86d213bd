/*
 * One background thread relays bytes between each client and the real server, tracking the
 * client's stream just far enough to know where each request begins. serve() polls the sockets,
 * accept() pairs a client with a server connection in a Link, and passRequests() parses and
 * forwards what the client sends; server bytes go back unparsed. The cut falls in passRequests()
 * at a chosen opcode, or in serve() after a quiet spell. links_ has no lock, so the destructor
 * joins the thread before touching it.
 */
#include "x_cutting_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace mlogtest {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_un localAddress(const std::string& path, bool abstract, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with NUL
  std::memcpy(address.sun_path + offset, path.data(), std::min(path.size(), sizeof address.sun_path - 2));
  // An abstract name ends where the length says, so no final NUL is counted; a file path counts
  // its NUL.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return address;
}

int connectLocal(const std::string& path) {
  // The abstract name is tried first, then the socket file, each with a new socket.
  for (const bool abstract : {true, false}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = localAddress(path, abstract, length);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    if (fd >= 0) ::close(fd);
  }
  return -1;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send() may take only part of the data, hence the loop; MSG_NOSIGNAL turns a closed peer into
    // false instead of a SIGPIPE.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

}  // namespace

// One connection of the program, and where it stands in its byte stream:
// the connection setup first, then requests, each opened by its major
// opcode and its length in 4-byte units (0 there: a 32-bit length follows).
struct XCuttingProxy::Link {
  int client = -1, server = -1;
  bool setup_read = false;
  bool big_endian = false;
  std::string head;          // the setup's or a request's opening bytes, while incomplete
  std::size_t skip = 0;      // bytes of the setup or request being passed on
  bool after_seen = false;   // the moment's `after` request has come
  Clock::time_point last_request = Clock::now();

  std::uint32_t number(std::size_t at, int bytes) const {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      // Takes the highest byte first in either byte order: little-endian 12 00 (hex) is read as
      // 00, then 12, giving 18.
      const auto byte = static_cast<unsigned char>(head[at + static_cast<std::size_t>(big_endian ? i : bytes - 1 - i)]);
      value = value << 8 | byte;
    }
    return value;
  }
};

XCuttingProxy::XCuttingProxy(const std::string& server, XCutMoment moment) : moment_(moment) {
  server_path_ = "/tmp/.X11-unix/X" + server.substr(server.find(':') + 1);
  if (::pipe2(stop_, O_CLOEXEC) != 0) return;
  // A number whose name is already bound makes bind() fail and the next is tried, so proxies
  // running side by side get different ones.
  for (int number = 600; number < 1000 && listener_ < 0; ++number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = localAddress("/tmp/.X11-unix/X" + std::to_string(number), true, length);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
      listener_ = fd;
      number_ = number;
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
}

XCuttingProxy::~XCuttingProxy() {
  if (thread_.joinable()) {
    (void)!::write(stop_[1], "", 1);
    thread_.join();
  }
  for (const auto& link : links_) cutLink(*link);
  for (const int fd : {listener_, stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
}

void XCuttingProxy::serve() {
  for (;;) {
    std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& link : links_) {
      fds.push_back({link->client, POLLIN, 0});
      fds.push_back({link->server, POLLIN, 0});
    }
    const bool waits_for_quiet = moment_.at == 0;
    // The short timeout lets a quiet spell be noticed though no socket wakes the poll.
    if (::poll(fds.data(), fds.size(), waits_for_quiet ? 20 : 1000) < 0) return;
    if (fds[0].revents != 0) return;
    if (fds[1].revents & POLLIN) accept();
    // A link accepted just above has no entries in fds yet; the bound on fds leaves it for the
    // next round.
    for (std::size_t i = 0; i + 2 < fds.size() && i / 2 < links_.size(); i += 2) {
      Link& link = *links_[i / 2];
      bool open = true;
      if (fds[i + 2].revents != 0) open = passRequests(link);
      if (open && fds[i + 3].revents != 0) {
        char buffer[65536];
        const ssize_t n = ::recv(link.server, buffer, sizeof buffer, 0);
        open = n > 0 && sendAll(link.client, buffer, static_cast<std::size_t>(n));
      }
      // Only client bytes renew last_request; replies and events from the server do not break the
      // quiet.
      if (open && waits_for_quiet && link.after_seen && Clock::now() - link.last_request >= moment_.quiet) {
        cut_ = true;  // before the program can see it
        cutLink(link);
      }
      if (!open) cutLink(link);
    }
    // Erased only after the loop, since fds and links_ are matched by position.
    std::erase_if(links_, [](const auto& link) { return link->client < 0; });
  }
}

void XCuttingProxy::accept() {
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  const int server = connectLocal(server_path_);
  if (server < 0) {
    ::close(client);
    return;
  }
  auto link = std::make_unique<Link>();
  link->client = client;
  link->server = server;
  link->after_seen = moment_.after == 0;
  links_.push_back(std::move(link));
}

bool XCuttingProxy::passRequests(Link& link) {
  char buffer[65536];
  const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  link.last_request = Clock::now();
  const std::size_t size = static_cast<std::size_t>(n);
  std::size_t at = 0;
  while (at < size) {
    if (link.skip > 0) {
      const std::size_t step = std::min(link.skip, size - at);
      link.skip -= step;
      at += step;
      continue;
    }
    const std::size_t opened_at = at;  // where the opening bytes start in this read (0 if in an earlier one)
    if (!link.setup_read) {
      // byte order, unused, major, minor, name length, data length, unused
      while (link.head.size() < 12 && at < size) link.head += buffer[at++];
      if (link.head.size() < 12) break;
      link.big_endian = link.head[0] == 'B';
      // Each part is padded to a multiple of 4: an 18-byte name and 16 bytes of data make 20 + 16
      // = 36 bytes to skip.
      link.skip = padded(link.number(6, 2)) + padded(link.number(8, 2));
      link.setup_read = true;
      link.head.clear();
      continue;
    }
    // opcode, data, length; a length of 0 is followed by the 32-bit one
    while (link.head.size() < 4 && at < size) link.head += buffer[at++];
    if (link.head.size() >= 4 && link.number(2, 2) == 0)
      while (link.head.size() < 8 && at < size) link.head += buffer[at++];
    const bool big = link.head.size() >= 4 && link.number(2, 2) == 0;
    // Opening bytes split between reads stay in head; this read is still forwarded below, and
    // parsing resumes with the next.
    if (link.head.size() < (big ? 8U : 4U)) break;
    const auto opcode = static_cast<std::uint8_t>(link.head[0]);
    if (link.after_seen && moment_.at != 0 && opcode == moment_.at) {
      // The server still gets the requests that stand ahead of this one in the buffer.
      const bool passed = sendAll(link.server, buffer, opened_at);
      (void)passed;
      cut_ = true;  // before the program can see it
      cutLink(link);
      return false;
    }
    // Tested after the cut, so with the same opcode in `after` and `at` the second such request is
    // cut, not the first.
    if (opcode == moment_.after) link.after_seen = true;
    const std::size_t length = (big ? std::size_t{link.number(4, 4)} : std::size_t{link.number(2, 2)}) * 4;
    // The length counts the opening bytes too: 6 units are 24 bytes, 4 of them in head, so 20 to
    // skip.
    link.skip = length > link.head.size() ? length - link.head.size() : 0;
    link.head.clear();
  }
  return sendAll(link.server, buffer, size);
}

// The -1 makes a second call do nothing: after a cut in passRequests(), serve() calls this again
// for the same link.
void XCuttingProxy::cutLink(Link& link) {
  for (int* fd : {&link.client, &link.server}) {
    if (*fd < 0) continue;
    ::shutdown(*fd, SHUT_RDWR);
    ::close(*fd);
    *fd = -1;
  }
}

}  // namespace mlogtest
