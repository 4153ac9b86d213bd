/*
 * Picks an interpreter program and runs it as a child process, blocking until it ends. Two guard
 * objects surround the spawn: one makes this process ignore the interrupt keys, the other gives
 * the child normal signal handling again, and both are undone on return or throw. The wait status
 * is then folded into one integer.
 */
#include "dos_command_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "dos_error.h"
#include "dos_host_errors.h"

extern char** environ;

namespace dos {

std::string commandInterpreterPath() {
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return comspec;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // The bare name has no slash, so runCommandInterpreter() looks it up in PATH.
  if (error) return "mlogcmd";
  return (self.parent_path() / "mlogcmd").string();
}

namespace {
// Ignores the terminal's interrupt keys in this process for its lifetime.
struct IgnoredInterrupts {
  struct sigaction oldInt {}, oldQuit {};
  IgnoredInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
  }
  ~IgnoredInterrupts() {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
  }
};

// Ignored signals stay ignored across exec, so without these defaults the child would inherit
// SIG_IGN from IgnoredInterrupts and not react to Ctrl+C. The empty mask also unblocks whatever
// the calling thread had blocked.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};
}  // namespace

int runCommandInterpreter(const std::string& program, std::string_view commandLine) {
  if (commandLine.size() > maxCommandLine) throw DosError(dos_error::illegalFunctionCall);
  std::string line(commandLine);
  std::string slashC = "/C";
  std::string programArg = program;
  char* argv[] = {programArg.data(), slashC.data(), line.data(), nullptr};

  IgnoredInterrupts ignored;
  SpawnAttributes attributes;
  pid_t child = 0;
  bool searchPath = program.find('/') == std::string::npos;
  int result = searchPath ? ::posix_spawnp(&child, program.c_str(), nullptr, &attributes.attr, argv, environ)
                          : ::posix_spawn(&child, program.c_str(), nullptr, &attributes.attr, argv, environ);
  // posix_spawn returns the error number itself and need not set errno.
  if (result != 0)
    throw HostError(result == ENOMEM || result == EAGAIN ? dos_error::outOfMemory
                                                         : dos_error::illegalFunctionCall,
                    result);
  int status = 0;
  // A signal handler can interrupt the wait, which then starts again; any other failure gives -1.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace dos
