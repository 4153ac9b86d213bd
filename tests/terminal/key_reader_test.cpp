// The one-key reader on a pseudo-terminal of its own: the flags its signals
// set are answered while it waits, however they fall.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "key_reader.h"
#include "tty.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;

struct Pty {
  Pty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  int master = -1, slave = -1;
};

// A resize that comes while the one before is being answered (its flag
// taken, the wait not yet begun) is answered too, at once, not left for
// after the next key.
TEST(KeyReader, AResizeWhileTheLastIsAnsweredIsAnsweredBeforeTheNextKey) {
  Pty pty;
  Tty tty(pty.slave, pty.slave);
  tty.hold(InputMode::keys, "", "");
  std::atomic<int> answered{0};
  std::thread typist([&] {
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         answered < 2 && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(write(pty.master, "x", 1), 1);
  });
  std::raise(SIGWINCH);
  KeyReader reader;
  const std::optional<devices::Key> key = reader.read(tty, {}, [&] {
    if (++answered == 1) std::raise(SIGWINCH);
  });
  typist.join();
  EXPECT_EQ(key, devices::Key("x"));
  EXPECT_EQ(answered, 2) << "the second resize waited for a key";
  tty.release();
}

}  // namespace
}  // namespace terminal
