// Runs a program as a job-control shell runs a job: in a process group of
// its own, in the foreground of the terminal, so that a stop signal really
// stops it (in the orphaned process group of a bare session it would not).
// Unlike a shell it leaves the terminal alone while the job is stopped, so
// that a test sees exactly what the job itself leaves behind; a test moves
// the foreground itself: SIGUSR1 takes it back to this process's group, as
// a shell does when a job stops, and SIGUSR2 gives it to the job again, as
// `fg` does, without continuing it.
//
//     foreground_job PROGRAM [ARG...]
//
// Exits with the job's exit code, or 128 + the signal that ended it.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

// tcsetpgrp from a background group: SIGTTOU would stop us.
void giveForegroundTo(pid_t group) {
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &before);
  ::tcsetpgrp(STDIN_FILENO, group);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: foreground_job PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  // Taken with sigtimedwait, between looks at the job.
  sigset_t moves;
  sigemptyset(&moves);
  sigaddset(&moves, SIGUSR1);
  sigaddset(&moves, SIGUSR2);
  ::sigprocmask(SIG_BLOCK, &moves, nullptr);
  const pid_t job = ::fork();
  if (job < 0) return 1;
  if (job == 0) {
    ::setpgid(0, 0);
    giveForegroundTo(::getpid());  // still in the background here
    ::sigprocmask(SIG_UNBLOCK, &moves, nullptr);
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  ::setpgid(job, job);  // whichever of the two runs first
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(job, &status, WNOHANG);
    if (ended == job) break;
    if (ended < 0 && errno != EINTR) return 1;
    const timespec pause{0, 5'000'000};
    const int move = ::sigtimedwait(&moves, nullptr, &pause);
    if (move == SIGUSR1) giveForegroundTo(::getpgrp());
    if (move == SIGUSR2) giveForegroundTo(job);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
