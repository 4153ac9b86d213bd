/*
 * Evaluates the condition of an IF and returns what follows it as the command to run. ifCommand
 * moves one view, text, past the condition; a malformed condition empties it, so it ends in the
 * same "Syntax error" as a missing command.
 */
#include "if_command.h"

#include "batch_arguments.h"
#include "critical_error.h"
#include "dos_names.h"

namespace command {

namespace {

// ERRORLEVEL holds a byte, and so does the number it is compared with:
// 256 is 0. Digits only.
std::optional<int> errorLevelNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Reducing at each digit keeps a number of any length from overflowing: 256 goes 2, 25, 0.
    value = (value * 10 + (c - '0')) % 256;
  }
  return value;
}

}  // namespace

bool fileExists(InterpreterState& state, std::string_view name) {
  dos::DosPath path = dos::parseDosPath(name);
  bool found = false;
  // A Fail at the prompt or any other DosError, such as a missing folder, makes this false, so the
  // name simply does not exist.
  bool looked = attempt(state, state.paths.driveOf(path), dos::Access::read, [&] {
    dos::Located at = state.paths.locate(path, dos::dos_error::pathNotFound);
    auto pattern = dos::parseDosName(at.last, true);
    if (!pattern) return;
    if (dos::isDeviceName(*pattern)) {
      found = true;
      return;
    }
    // Files only: an empty folder holds nothing, and a folder is no file.
    for (const dos::DosEntry& entry : dos::DosPaths::entries(at, false))
      if (!entry.isFolder && dos::matchesPattern(entry.name, *pattern)) found = true;
  });
  return looked && found;
}

std::optional<std::string_view> ifCommand(InterpreterState& state, std::string_view rest) {
  std::string_view text = rest;
  std::string_view word = takeWord(text);
  bool negate = dos::upperAscii(word) == "NOT";
  if (negate) word = takeWord(text);
  std::string keyword = dos::upperAscii(word);
  bool condition = false;
  if (keyword == "EXIST") {
    std::string_view name = takeWord(text);
    if (name.empty()) text = {};
    condition = fileExists(state, name);
  } else if (keyword == "ERRORLEVEL") {
    std::optional<int> level = errorLevelNumber(takeWord(text));
    if (!level) text = {};
    // True at or above the number: with errorLevel 3, levels 0 to 3 hold and 4 does not.
    condition = level && (state.errorLevel & 0xff) >= *level;
  } else {
    // string1==string2: the equals signs are delimiters elsewhere.
    std::string_view compared = skipDelimiters(rest);
    // The comparison is read afresh from rest, so the NOT already taken has to be dropped again,
    // three characters in either case.
    if (negate) compared = skipDelimiters(compared.substr(3));
    std::size_t equals = compared.find("==");
    if (equals == std::string_view::npos) {
      text = {};
    } else {
      // The left side is all before the first ==, inner blanks included; the right side ends at
      // the next delimiter. Case counts.
      std::string_view left = trimBlanks(compared.substr(0, equals));
      text = trimLeadingBlanks(compared.substr(equals + 2));
      std::size_t end = 0;
      while (end < text.size() && !isDelimiter(text[end])) ++end;
      condition = left == text.substr(0, end);
      text.remove_prefix(end);
    }
  }
  // Checked before the condition is used, so an IF without a command is an error even when false.
  if (skipDelimiters(text).empty()) {
    state.out.printLine("Syntax error");
    return std::nullopt;
  }
  if (condition == negate) return std::nullopt;
  return text;
}

}  // namespace command

