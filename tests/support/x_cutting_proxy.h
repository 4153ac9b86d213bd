#pragma once
// A stand-in X server between a program and the test's Xvfb: it passes every
// byte on, and cuts one of the program's connections at a chosen moment of
// its requests, as another client's XKillClient would cut it there. The
// requests are read as X Window System Protocol, "Connection Setup" and
// "Request Format" describe them (with the extended length of the
// BIG-REQUESTS extension). It listens at an abstract socket of a display
// number of its own ("@/tmp/.X11-unix/XN", which libxcb tries first on
// Linux), so nothing is written to /tmp/.X11-unix.
//
//     mlogtest::XCuttingProxy proxy(x.display(), {.after = X_MapWindow, .at = X_GetModifierMapping});
//     ... DISPLAY=proxy.display() ...; proxy.cut() once it came.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mlogtest {

struct XCutMoment {
  std::uint8_t after = 0;  // the cut waits for a request with this major opcode first; 0: none
  std::uint8_t at = 0;     // cut as a request with this major opcode comes, before the server sees it
  // With `at` 0: cut once the connection has sent nothing for this long.
  std::chrono::milliseconds quiet{300};
};

class XCuttingProxy {
 public:
  // `server`: the display (":N") to pass the connections on to.
  XCuttingProxy(const std::string& server, XCutMoment moment);
  ~XCuttingProxy();
  XCuttingProxy(const XCuttingProxy&) = delete;
  XCuttingProxy& operator=(const XCuttingProxy&) = delete;

  bool ready() const { return listener_ >= 0; }
  // The value for DISPLAY: ":N".
  std::string display() const { return ":" + std::to_string(number_); }
  // Whether a connection has been cut.
  bool cut() const { return cut_; }

 private:
  struct Link;
  void serve();
  void accept();
  // Client bytes to the server, up to the cut; false once the link is gone.
  bool passRequests(Link& link);
  void cutLink(Link& link);

  std::string server_path_;
  XCutMoment moment_;
  int listener_ = -1;
  int number_ = 0;
  int stop_[2] = {-1, -1};  // a pipe: a byte on it ends serve()
  std::vector<std::unique_ptr<Link>> links_;
  std::atomic<bool> cut_{false};
  std::thread thread_;
};

}  // namespace mlogtest
