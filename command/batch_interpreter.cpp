#include "batch_interpreter.h"

#include <new>

#include "batch_arguments.h"
#include "change_directory.h"
#include "console_commands.h"
#include "copy_command.h"
#include "critical_error.h"
#include "if_command.h"
#include "make_directory.h"
#include "screen_text.h"

namespace command {

const BatchInterpreter::InternalCommand BatchInterpreter::internalCommands[] = {
    {"CALL", &BatchInterpreter::callCommand},  {"CD", &BatchInterpreter::changeFolder},
    {"CHDIR", &BatchInterpreter::changeFolder}, {"CLS", &BatchInterpreter::clearScreen},
    {"COPY", &BatchInterpreter::copy},          {"ECHO", &BatchInterpreter::echo},
    {"GOTO", &BatchInterpreter::gotoLabel},     {"IF", &BatchInterpreter::ifThen},
    {"MD", &BatchInterpreter::makeFolder},      {"MKDIR", &BatchInterpreter::makeFolder},
    {"PAUSE", &BatchInterpreter::pause},        {"REM", &BatchInterpreter::remark},
};

namespace {

// An internal command's name ends at a delimiter, the line's end, or one of
// the characters DOS lets follow it directly ("echo." prints an empty line,
// "echo:x" and "echo[x" print x).
bool endsName(std::string_view upper, std::string_view name) {
  if (!upper.starts_with(name)) return false;
  // This is what lets "cd\games" and "cd.." find CD, while "cdx" goes on to the batch files.
  return upper.size() == name.size() || std::string_view("./\\+:[]").find(upper[name.size()]) != std::string_view::npos;
}

}  // namespace

int BatchInterpreter::runLine(std::string_view line) {
  try {
    execute(trimBlanks(line));
    runBatch();
  } catch (const BatchAbort&) {
    s_.errorLevel = 1;
  } catch (const std::bad_alloc&) {
    // What COMMAND.COM says when it cannot get the memory it needs.
    batches_.clear();
    s_.out.printLine("Insufficient memory");
    s_.errorLevel = 1;
  }
  endBatchJob();
  s_.out.flush();
  return s_.errorLevel;
}

// The host folder's name as glyphs, as the listing shows it, so that a
// name holding an escape sequence cannot drive the terminal.
void BatchInterpreter::showPrompt() {
  s_.out.print("C:\\");
  showName(s_.out, s_.paths.currentDirectory('C'));
  s_.out.print(">");
}

BatchInterpreter::Flow BatchInterpreter::execute(std::string_view text) {
  text = skipDelimiters(text);
  std::string_view word = firstWord(text);
  if (word.empty()) return Flow::next;
  std::string upper = dos::upperAscii(word);
  for (const InternalCommand& command : internalCommands)
    if (endsName(upper, command.name)) return (this->*command.run)(text.substr(command.name.size()));
  return runBatchNamed(word, text.substr(word.size()));
}

BatchInterpreter::Flow BatchInterpreter::changeFolder(std::string_view rest) {
  changeDirectory(s_, rest);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::clearScreen(std::string_view) {
  clearScreenCommand(s_);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::copy(std::string_view rest) {
  copyCommand(s_, rest);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::echo(std::string_view rest) {
  echoCommand(s_, rest);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::ifThen(std::string_view rest) {
  std::optional<std::string_view> command = ifCommand(s_, rest);
  // The rest of the line runs as a command of its own and its Flow is passed on, which makes "if
  // ... goto end" jump and lets one IF follow another.
  return command ? execute(*command) : Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::makeFolder(std::string_view rest) {
  makeDirectory(s_, rest);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::pause(std::string_view) {
  if (pauseCommand(s_, !batches_.empty())) askTerminate();
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::remark(std::string_view) { return Flow::next; }

}  // namespace command
