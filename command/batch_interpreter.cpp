#include "batch_interpreter.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

#include "batch_arguments.h"
#include "copy_command.h"
#include "critical_error.h"

namespace command {

namespace {

using dos::Access;
using dos::DosError;
namespace dos_error = dos::dos_error;

constexpr std::array<std::string_view, 9> internalCommands = {"MKDIR", "PAUSE", "COPY", "ECHO", "GOTO",
                                                              "CLS",   "REM",   "MD",   "IF"};

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string_view trimLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view firstWord(std::string_view text) {
  text = skipDelimiters(text);
  std::size_t end = 0;
  while (end < text.size() && !isDelimiter(text[end])) ++end;
  return text.substr(0, end);
}

// Splits off the first word of `text` and returns it.
std::string_view takeWord(std::string_view& text) {
  text = skipDelimiters(text);
  std::string_view word = firstWord(text);
  text.remove_prefix(word.size());
  return word;
}

// An internal command's name ends at a delimiter, the line's end, or one of
// the characters DOS lets follow it directly ("echo." prints an empty line).
std::optional<std::string_view> internalName(std::string_view word) {
  std::string upper = dos::upperAscii(word);
  for (std::string_view name : internalCommands) {
    if (upper.compare(0, name.size(), name) != 0) continue;
    if (upper.size() == name.size() || std::string_view("./\\+").find(upper[name.size()]) != std::string_view::npos)
      return name;
  }
  return std::nullopt;
}

std::string labelKey(std::string_view label) {
  while (!label.empty() && label.front() == ':') label.remove_prefix(1);
  return dos::upperAscii(firstWord(label).substr(0, 8));
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  text = text.substr(0, text.find('\x1a'));  // the end-of-file mark ends it
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int BatchInterpreter::runLine(std::string_view line) {
  try {
    if (execute(trimBlanks(line)) == Flow::chain) runBatch();
  } catch (const BatchAbort&) {
    s_.errorLevel = 1;
  }
  s_.out.flush();
  return s_.errorLevel;
}

std::string BatchInterpreter::prompt() const {
  return "C:\\" + s_.drives.currentDirectory('C') + ">";
}

void BatchInterpreter::runBatch() {
  inBatch_ = true;
  while (chain_) {
    BatchCall call = std::move(*chain_);
    chain_.reset();
    std::vector<std::string> lines = readLines(call.path);
    for (std::size_t next = 0; next < lines.size();) {
      std::string expanded = expandParameters(lines[next++], call.parameters);
      // Trailing blanks stay: ECHO shows them.
      std::string_view text = trimLeadingBlanks(expanded);
      bool quiet = !text.empty() && text.front() == '@';
      if (quiet) text = trimLeadingBlanks(text.substr(1));
      if (text.empty() || text.front() == ':') continue;
      if (s_.echo && !quiet) {
        s_.out.printLine();
        s_.out.printLine(prompt() + std::string(text));
      }
      Flow flow = execute(text);
      if (flow == Flow::chain) break;
      if (flow == Flow::jump) {
        std::size_t target = 0;
        while (target < lines.size() &&
               !(trimBlanks(lines[target]).starts_with(':') && labelKey(trimBlanks(lines[target])) == label_))
          ++target;
        if (target == lines.size()) {
          s_.out.printLine("Label not found");
          return;
        }
        next = target + 1;
      }
    }
  }
}

BatchInterpreter::Flow BatchInterpreter::execute(std::string_view text) {
  text = skipDelimiters(text);
  std::string_view word = firstWord(text);
  if (word.empty()) return Flow::next;
  std::optional<std::string_view> name = internalName(word);
  if (!name) return callBatch(word, text.substr(word.size()));
  std::string_view rest = text.substr(name->size());
  if (*name == "REM") return Flow::next;
  if (*name == "ECHO") return echo(rest);
  if (*name == "CLS") {
    s_.out.clearScreen();
    return Flow::next;
  }
  if (*name == "PAUSE") return pause();
  if (*name == "GOTO") {
    if (!inBatch_) return Flow::next;
    label_ = labelKey(skipDelimiters(rest));
    return Flow::jump;
  }
  if (*name == "IF") return ifCommand(rest);
  if (*name == "MD" || *name == "MKDIR") return makeDirectory(rest);
  copyCommand(s_, splitWords(rest));
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::echo(std::string_view rest) {
  if (trimBlanks(rest).empty()) {
    s_.out.printLine(s_.echo ? "ECHO is on" : "ECHO is off");
    return Flow::next;
  }
  if (!isDelimiter(rest.front())) {  // "echo." and the like: the rest as it is
    s_.out.printLine(rest.substr(1));
    return Flow::next;
  }
  std::string_view body = trimLeadingBlanks(rest.substr(1));
  std::string word = dos::upperAscii(trimBlanks(body));
  if (word == "ON" || word == "OFF")
    s_.echo = word == "ON";
  else
    s_.out.printLine(body);
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::pause() {
  s_.out.print("Press any key to continue . . .");
  s_.out.flush();
  s_.keys.readKey();  // the end of input goes on too
  s_.out.printLine();
  return Flow::next;
}

bool BatchInterpreter::fileExists(const std::string& name) {
  dos::DosPath path = dos::parseDosPath(name);
  char drive = s_.paths.driveOf(path);
  bool found = false;
  try {
    withCriticalErrors(s_, drive, Access::read, [&] {
      dos::Located at = s_.paths.locate(path, dos_error::pathNotFound);
      auto pattern = dos::parseDosName(at.last, true);
      if (!pattern) return;
      // Files only: an empty folder holds nothing, and a folder is no file.
      for (const dos::DosEntry& entry : dos::DosPaths::entries(at.folder, false))
        if (!entry.isFolder && dos::matchesPattern(entry.name, *pattern)) found = true;
    });
  } catch (const DosError&) {
    return false;
  }
  return found;
}

BatchInterpreter::Flow BatchInterpreter::ifCommand(std::string_view rest) {
  std::string_view text = rest;
  std::string_view word = takeWord(text);
  bool negate = dos::upperAscii(word) == "NOT";
  if (negate) word = takeWord(text);
  std::string keyword = dos::upperAscii(word);
  bool condition = false;
  if (keyword == "EXIST") {
    std::string_view name = takeWord(text);
    if (name.empty()) text = {};
    condition = fileExists(std::string(name));
  } else if (keyword == "ERRORLEVEL") {
    std::string_view number = takeWord(text);
    int level = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), level);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) text = {};
    condition = s_.errorLevel >= level;
  } else {
    // string1==string2: the equals signs are delimiters elsewhere.
    std::string_view compared = skipDelimiters(rest);
    if (negate) compared = skipDelimiters(compared.substr(3));
    std::size_t equals = compared.find("==");
    if (equals == std::string_view::npos) {
      text = {};
    } else {
      std::string_view left = trimBlanks(compared.substr(0, equals));
      text = trimLeadingBlanks(compared.substr(equals + 2));
      std::size_t end = 0;
      while (end < text.size() && !isDelimiter(text[end])) ++end;
      condition = left == text.substr(0, end);
      text.remove_prefix(end);
    }
  }
  if (skipDelimiters(text).empty()) {
    s_.out.printLine("Syntax error");
    return Flow::next;
  }
  return condition != negate ? execute(text) : Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::makeDirectory(std::string_view rest) {
  std::string_view name = firstWord(rest);
  if (name.empty()) {
    s_.out.printLine("Required parameter missing");
    return Flow::next;
  }
  dos::DosPath path = dos::parseDosPath(name);
  char drive = s_.paths.driveOf(path);
  bool made = false;
  try {
    withCriticalErrors(s_, drive, Access::write, [&] {
      dos::Located at = s_.paths.locate(path, dos_error::pathNotFound);
      auto dosName = dos::parseDosName(at.last);
      if (!dosName || !dos::DosPaths::find(at.folder, *dosName).empty()) return;
      std::filesystem::path folder = at.folder / at.last;
      if (::mkdir(folder.c_str(), 0777) != 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) throw DosError(dos_error::permissionDenied);
        return;
      }
      made = true;
      int fd = ::open(at.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
      }
    });
  } catch (const DosError&) {
  }
  if (!made) s_.out.printLine("Unable to create directory");
  return Flow::next;
}

BatchInterpreter::Flow BatchInterpreter::callBatch(std::string_view word, std::string_view rest) {
  dos::DosPath path = dos::parseDosPath(word);
  auto name = dos::parseDosName(path.last);
  std::string file;
  if (name && (name->ext.empty() || name->ext == "BAT")) {
    if (name->ext.empty()) name->ext = "BAT";
    try {
      withCriticalErrors(s_, s_.paths.driveOf(path), Access::read, [&] {
        dos::Located at = s_.paths.locate(path, dos_error::pathNotFound);
        std::string host = dos::DosPaths::find(at.folder, *name);
        struct stat st {};
        if (!host.empty() && ::stat((at.folder / host).c_str(), &st) == 0 && S_ISREG(st.st_mode))
          file = (at.folder / host).string();
      });
    } catch (const DosError&) {
    }
  }
  if (file.empty()) {
    s_.out.printLine("Bad command or file name");
    return Flow::next;
  }
  BatchCall call{file, {std::string(word)}};
  for (std::string& parameter : splitWords(rest)) call.parameters.push_back(std::move(parameter));
  chain_ = std::move(call);
  return Flow::chain;
}

}  // namespace command
