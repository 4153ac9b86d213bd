/*
 * Reads the terminal's capabilities from TERM and COLORTERM at the first successful or refused
 * attempt and answers later calls from that one stored result. processCapabilities() goes through
 * readOnce(), which fills the process-wide ProcessTerminal, so later changes to the environment
 * are not seen. A substitute note waits there for printSubstituteNote() at exit.
 */
#include "terminal_description.h"

#include <errno.h>  // program_invocation_short_name (GNU)

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "write_all.h"

namespace terminal {

namespace {

// Set for the programs a program runs once it is to say the note itself.
constexpr const char* notedVariable = "MLOG_TERMINAL_NOTED";

struct ProcessTerminal {
  std::optional<TerminalCapabilities> caps;
  std::exception_ptr refusal;
};

ProcessTerminal& processTerminal() {
  static ProcessTerminal terminal;
  return terminal;
}

void printSubstituteNote() {
  const std::optional<TerminalCapabilities>& caps = processTerminal().caps;
  if (!caps || caps->substituteNote.empty()) return;
  writeAll(2, std::string(program_invocation_short_name) + ": " + caps->substituteNote + "\n");
}

ProcessTerminal& readOnce() {
  ProcessTerminal& terminal = processTerminal();
  // Any other exception leaves both fields empty, so the next call reads again.
  if (terminal.caps || terminal.refusal) return terminal;
  try {
    terminal.caps = readCapabilities(std::getenv("TERM"), std::getenv("COLORTERM"), false);
    if (!terminal.caps->substituteNote.empty() && std::getenv(notedVariable) == nullptr) {
      ::setenv(notedVariable, "1", 1);  // said once: not again by the programs this one runs
      // processTerminal()'s static was constructed before this registration, so it is destroyed
      // only after the handler has run.
      std::atexit(printSubstituteNote);
    }
  } catch (const UnusableTerminal&) {
    terminal.refusal = std::current_exception();
  }
  return terminal;
}

}  // namespace

TerminalCapabilities processCapabilities(bool virtualConsole) {
  const ProcessTerminal& terminal = readOnce();
  if (terminal.refusal) std::rethrow_exception(terminal.refusal);
  // A copy, so the console's 16 colours don't reach later callers.
  TerminalCapabilities caps = *terminal.caps;
  if (virtualConsole) caps.colours = ColourDepth::basic16;
  return caps;
}

}  // namespace terminal
