#pragma once
// What may stand where a program expects a plain file: a FIFO (whose open
// blocks until a writer comes), a Unix socket, a link to a device. Each is
// made at a path for a test; none needs privileges.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace mlogtest {

inline void makeFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path.string());
}

// The socket stays in the file system after its descriptor is closed.
inline void makeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + name);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("bind " + name);
}

// A character device under a plain name, without the privilege mknod needs.
inline void makeDeviceLink(const std::filesystem::path& path, const char* device = "/dev/null") {
  std::filesystem::create_symlink(device, path);
}

}  // namespace mlogtest
