#include "batch_arguments.h"

#include <cstdlib>

#include "dos_names.h"

namespace command {

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::string_view skipDelimiters(std::string_view text) {
  while (!text.empty() && isDelimiter(text.front())) text.remove_prefix(1);
  return text;
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  for (text = skipDelimiters(text); !text.empty(); text = skipDelimiters(text)) {
    std::size_t end = 0;
    while (end < text.size() && !isDelimiter(text[end])) ++end;
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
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
      std::size_t n = static_cast<std::size_t>(next - '0');
      if (n < parameters.size()) out += parameters[n];
      ++i;
    } else if (std::size_t close = line.find('%', i + 1); close != std::string_view::npos) {
      std::string name = dos::upperAscii(line.substr(i + 1, close - i - 1));
      if (const char* value = std::getenv(name.c_str())) out += value;
      i = close;
    }
  }
  return out;
}

}  // namespace command
