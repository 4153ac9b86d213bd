// The batch job of a BatchInterpreter: its batch files' lines read one by
// one, GOTO, CALL, and the question a Ctrl-C asks.
#include "batch_arguments.h"
#include "batch_interpreter.h"
#include "critical_error.h"
#include "dos_names.h"

namespace command {

namespace {

// Batch files CALLed one inside another, at most; each holds little, but a
// batch file that CALLs itself without end would take all memory.
constexpr std::size_t maxCallDepth = 64;

// A label as GOTO and its line name it: its first eight characters, in
// either case.
std::string labelKey(std::string_view label) {
  while (!label.empty() && label.front() == ':') label.remove_prefix(1);
  return dos::upperAscii(firstWord(label).substr(0, 8));
}

}  // namespace

void BatchInterpreter::runBatch() {
  if (batches_.empty()) return;
  s_.keys.breakAsKey(true);
  if (s_.breaks) s_.breaks->watch(true);
  while (!batches_.empty()) {
    if (s_.breaks && s_.breaks->take()) {
      s_.out.printLine();  // the terminal has echoed the ^C
      askTerminate();
      continue;
    }
    std::optional<std::string> line = batches_.back().file.nextLine(s_);
    if (!line) {
      batches_.pop_back();
      continue;
    }
    runBatchLine(*line);
  }
  endBatchJob();
}

// Ctrl-C is the terminal's interrupt again.
void BatchInterpreter::endBatchJob() {
  batches_.clear();
  if (s_.breaks) s_.breaks->watch(false);
  s_.keys.breakAsKey(false);
}

// Y ends every batch file of the job, N goes on with the next line; the
// end of input answers Y, so that nothing waits on a closed pipe.
void BatchInterpreter::askTerminate() {
  s_.out.print("Terminate batch job (Y/N)? ");
  s_.out.flush();
  for (;;) {
    std::optional<char> key = s_.keys.readKey();
    char answer = key ? static_cast<char>(*key & ~0x20) : 'Y';
    if (answer != 'Y' && answer != 'N') continue;
    s_.out.printLine(key ? std::string(1, *key) : std::string());
    if (answer == 'Y') batches_.clear();
    return;
  }
}

void BatchInterpreter::runBatchLine(std::string_view line) {
  std::string expanded = expandParameters(line, batches_.back().parameters);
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
  if (execute(text) == Flow::jump && !findLabel(batches_.back().file)) {
    s_.out.printLine("Label not found");  // which ends the batch job
    batches_.clear();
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

BatchInterpreter::Flow BatchInterpreter::gotoLabel(std::string_view rest) {
  if (batches_.empty()) return Flow::next;
  label_ = labelKey(skipDelimiters(rest));
  return Flow::jump;
}

// The batch file that `word` names, with its parameters; nothing after
// "Bad command or file name".
std::optional<BatchInterpreter::BatchLevel> BatchInterpreter::batchNamed(std::string_view word,
                                                                         std::string_view rest) {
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
    return std::nullopt;
  }
  BatchLevel level{BatchFile(*file), {std::string(word)}};
  for (std::string& parameter : splitWords(rest)) level.parameters.push_back(std::move(parameter));
  return level;
}

BatchInterpreter::Flow BatchInterpreter::runBatchNamed(std::string_view word, std::string_view rest) {
  std::optional<BatchLevel> level = batchNamed(word, rest);
  if (!level) return Flow::next;
  if (batches_.empty())
    batches_.push_back(std::move(*level));
  else
    batches_.back() = std::move(*level);
  return Flow::next;
}

// CALL file [parameters]: the batch file runs, and then the line after the
// CALL. Each level keeps its own file and parameters; the one that calls
// is closed meanwhile, and nesting ends where COMMAND.COM's memory would.
BatchInterpreter::Flow BatchInterpreter::callCommand(std::string_view rest) {
  std::string_view word = firstWord(rest);
  if (word.empty()) return Flow::next;
  std::string_view after = skipDelimiters(rest).substr(word.size());
  if (batches_.size() >= maxCallDepth) {
    s_.out.printLine("Insufficient memory");
    batches_.clear();
    return Flow::next;
  }
  std::optional<BatchLevel> level = batchNamed(word, after);
  if (!level) return Flow::next;
  if (!batches_.empty()) batches_.back().file.suspend();
  batches_.push_back(std::move(*level));
  return Flow::next;
}

}  // namespace command
