#include "batch_interpreter.h"

#include <new>

#include "batch_arguments.h"
#include "batch_file.h"
#include "change_directory.h"
#include "console_commands.h"
#include "copy_command.h"
#include "critical_error.h"
#include "if_command.h"
#include "make_directory.h"
#include "screen_text.h"

namespace command {

const BatchInterpreter::InternalCommand BatchInterpreter::internalCommands[] = {
    {"CD", &BatchInterpreter::changeFolder},  {"CHDIR", &BatchInterpreter::changeFolder},
    {"CLS", &BatchInterpreter::clearScreen},  {"COPY", &BatchInterpreter::copy},
    {"ECHO", &BatchInterpreter::echo},        {"GOTO", &BatchInterpreter::gotoLabel},
    {"IF", &BatchInterpreter::ifThen},        {"MD", &BatchInterpreter::makeFolder},
    {"MKDIR", &BatchInterpreter::makeFolder}, {"PAUSE", &BatchInterpreter::pause},
    {"REM", &BatchInterpreter::remark},
};

namespace {

// An internal command's name ends at a delimiter, the line's end, or one of
// the characters DOS lets follow it directly ("echo." prints an empty line,
// "echo:x" and "echo[x" print x).
bool endsName(std::string_view upper, std::string_view name) {
  if (!upper.starts_with(name)) return false;
  return upper.size() == name.size() || std::string_view("./\\+:[]").find(upper[name.size()]) != std::string_view::npos;
}

std::string labelKey(std::string_view label) {
  while (!label.empty() && label.front() == ':') label.remove_prefix(1);
  return dos::upperAscii(firstWord(label).substr(0, 8));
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
    batch_.reset();
    s_.out.printLine("Insufficient memory");
    s_.errorLevel = 1;
  }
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

void BatchInterpreter::runBatch() {
  while (batch_) {
    std::optional<std::string> line = batch_->file.nextLine(s_);
    if (!line) {
      batch_.reset();
      return;
    }
    runBatchLine(*line);
  }
}

void BatchInterpreter::runBatchLine(std::string_view line) {
  std::string expanded = expandParameters(line, batch_->parameters);
  if (expanded.size() > maxBatchLine) expanded.resize(maxBatchLine);
  // Trailing blanks stay: ECHO shows them.
  std::string_view text = trimLeadingBlanks(expanded);
  bool quiet = !text.empty() && text.front() == '@';
  if (quiet) text = trimLeadingBlanks(text.substr(1));
  if (text.empty() || text.front() == ':') return;
  if (s_.echo && !quiet) {
    s_.out.printLine();
    showPrompt();
    s_.out.printLine(text);
  }
  if (execute(text) == Flow::jump && !findLabel(batch_->file)) {
    s_.out.printLine("Label not found");
    batch_.reset();
  }
}

// As COMMAND.COM does, from the first line on; the file is then read on
// from the line after the label.
bool BatchInterpreter::findLabel(BatchFile& file) {
  file.rewind();
  while (std::optional<std::string> line = file.nextLine(s_)) {
    std::string_view text = trimBlanks(*line);
    if (text.starts_with(':') && labelKey(text) == label_) return true;
  }
  return false;
}

BatchInterpreter::Flow BatchInterpreter::execute(std::string_view text) {
  text = skipDelimiters(text);
  std::string_view word = firstWord(text);
  if (word.empty()) return Flow::next;
  std::string upper = dos::upperAscii(word);
  for (const InternalCommand& command : internalCommands)
    if (endsName(upper, command.name)) return (this->*command.run)(text.substr(command.name.size()));
  return callBatch(word, text.substr(word.size()));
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

BatchInterpreter::Flow BatchInterpreter::gotoLabel(std::string_view rest) {
  if (!batch_) return Flow::next;
  label_ = labelKey(skipDelimiters(rest));
  return Flow::jump;
}

BatchInterpreter::Flow BatchInterpreter::ifThen(std::string_view rest) {
  std::optional<std::string_view> command = ifCommand(s_, rest);
  return command ? execute(*command) : Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::makeFolder(std::string_view rest) {
  makeDirectory(s_, rest);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::pause(std::string_view) {
  pauseCommand(s_);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::remark(std::string_view) { return Flow::next; }

BatchInterpreter::Flow BatchInterpreter::callBatch(std::string_view word, std::string_view rest) {
  dos::DosPath path = dos::parseDosPath(word);
  auto name = dos::parseDosName(path.last);
  std::optional<dos::Located> file;
  if (name && (name->ext.empty() || name->ext == "BAT")) {
    if (name->ext.empty()) name->ext = "BAT";
    attempt(s_, s_.paths.driveOf(path), dos::Access::read, [&] {
      dos::Located at = s_.paths.locate(path, dos::dos_error::pathNotFound);
      std::optional<dos::DosEntry> entry = dos::DosPaths::find(at, *name);
      if (!entry || entry->isFolder) return;
      at.last = entry->hostName;
      file = at;
    });
  }
  if (!file) {
    s_.out.printLine("Bad command or file name");
    return Flow::next;
  }
  BatchLevel level{BatchFile(*file), {std::string(word)}};
  for (std::string& parameter : splitWords(rest)) level.parameters.push_back(std::move(parameter));
  batch_.emplace(std::move(level));
  return Flow::next;
}

}  // namespace command
