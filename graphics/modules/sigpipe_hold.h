// SIGPIPE held back from the calling thread while the window module talks to
// the X server. libxcb writes requests with writev(2), so a request written
// after the server closed the connection raises SIGPIPE, which would end the
// program without a word before Xlib could report the loss; held, the write
// fails with EPIPE and Xlib's I/O error handler says what happened. Only the
// thread that calls the module writes to the server.
#pragma once

#include <signal.h>

namespace window_loss {

class SigpipeHold {
 public:
  SigpipeHold();
  // A SIGPIPE raised meanwhile is taken, not delivered: the connection's
  // loss shows at its next read. The thread's mask is then as it was.
  ~SigpipeHold();
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace window_loss
