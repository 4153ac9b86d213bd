/*
 * Cuts command lines into words and fills in batch parameters. The word helpers return views into
 * the caller's text, which must outlive them; splitWords() and expandParameters() return copies.
 */
#include "batch_arguments.h"

#include <cstdlib>

#include "dos_names.h"

namespace command {

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::string_view skipDelimiters(std::string_view text) {
  while (!text.empty() && isDelimiter(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view firstWord(std::string_view text) {
  text = skipDelimiters(text);
  std::size_t end = 0;
  while (end < text.size() && !isDelimiter(text[end])) ++end;
  return text.substr(0, end);
}

std::string_view takeWord(std::string_view& text) {
  text = skipDelimiters(text);
  std::string_view word = firstWord(text);
  // The delimiters had to be skipped above: firstWord() skips them without counting them, so
  // cutting by the word's length alone would stop too early.
  text.remove_prefix(word.size());
  return word;
}

std::string_view trimLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view trimBlanks(std::string_view text) {
  text = trimLeadingBlanks(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  // After skipping, a word is empty only at the end of the text, so "a,,b" gives two words and no
  // empty one between.
  for (std::string_view word; !(word = takeWord(text)).empty();) words.emplace_back(word);
  return words;
}

std::string expandParameters(std::string_view line, const std::vector<std::string>& parameters) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      // One digit is taken: "%12" is parameter 1 followed by "2".
      std::size_t n = static_cast<std::size_t>(next - '0');
      if (n < parameters.size()) out += parameters[n];
      ++i;
    } else if (std::size_t close = line.find('%', i + 1); close != std::string_view::npos) {
      std::string name = dos::upperAscii(line.substr(i + 1, close - i - 1));
      if (const char* value = std::getenv(name.c_str())) out += value;
      // Continues after the closing sign; the inserted value is not expanded again.
      i = close;
    }
  }
  return out;
}

}  // namespace command
