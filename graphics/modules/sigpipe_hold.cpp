/*
 * Blocks SIGPIPE for the calling thread while a SigpipeHold lives; the mask saved in before_ tells
 * the destructor whether to drain and unblock.
 */
#include "sigpipe_hold.h"

#include <pthread.h>
#include <time.h>

namespace window_loss {
namespace {

sigset_t justSigpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

SigpipeHold::SigpipeHold() {
  const sigset_t pipe = justSigpipe();
  pthread_sigmask(SIG_BLOCK, &pipe, &before_);
}

SigpipeHold::~SigpipeHold() {
  if (sigismember(&before_, SIGPIPE) == 1) return;  // held by the caller already: theirs to take
  const sigset_t pipe = justSigpipe();
  const timespec now{0, 0};
  // The zero timeout only polls; unblocking with SIGPIPE still pending would deliver it.
  while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace window_loss
