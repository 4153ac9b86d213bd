// Runs a program as a job-control shell runs a job: in a process group of
// its own, in the foreground of the terminal, so that a stop signal really
// stops it (in the orphaned process group of a bare session it would not).
// Unlike a shell it leaves the terminal alone while the job is stopped, so
// that a test sees exactly what the job itself leaves behind.
//
//     foreground_job PROGRAM [ARG...]
//
// Exits with the job's exit code, or 128 + the signal that ended it.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: foreground_job PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const pid_t job = ::fork();
  if (job < 0) return 1;
  if (job == 0) {
    ::setpgid(0, 0);
    // Still in the background here: taking the foreground would stop us.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &before);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  ::setpgid(job, job);  // whichever of the two runs first
  int status = 0;
  while (::waitpid(job, &status, 0) < 0)
    if (errno != EINTR) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
