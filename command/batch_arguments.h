#pragma once
// The words of a command line and the replaceable parameters of a batch
// file, by the DOS rules.
#include <string>
#include <string_view>
#include <vector>

namespace command {

// Blank, tab, comma, semicolon and equals sign separate words.
bool isDelimiter(char c);
std::vector<std::string> splitWords(std::string_view text);
std::string_view skipDelimiters(std::string_view text);
// The first word, after any delimiters; takeWord() also splits it off.
std::string_view firstWord(std::string_view text);
std::string_view takeWord(std::string_view& text);
// Blanks and tabs around the text; CR too at its end.
std::string_view trimBlanks(std::string_view text);
std::string_view trimLeadingBlanks(std::string_view text);

// %0-%9 by the batch's parameters (missing ones empty), %% by %, %NAME% by
// the environment variable NAME (empty when unset); a lone % is dropped.
std::string expandParameters(std::string_view line, const std::vector<std::string>& parameters);

}  // namespace command
