#include "expense_file.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace mlogbar {
namespace {

constexpr int ctrl_z = 0x1A;
// A longer word cannot be a number anyone wrote by hand; it is read no
// further than this.
constexpr std::size_t longest_token = 80;

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t at) {
  while (at < s.size() && is_digit(s[at])) ++at;
  return at;
}

}  // namespace

bool parse_number(std::string_view token, float& value) {
  std::size_t at = 0;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
  const std::size_t whole_end = skip_digits(token, at);
  std::size_t digits = whole_end - at;
  at = whole_end;
  if (at < token.size() && token[at] == '.') {
    const std::size_t fraction_end = skip_digits(token, at + 1);
    digits += fraction_end - (at + 1);
    at = fraction_end;
  }
  if (digits == 0) return false;
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < token.size() && (token[exponent] == '+' || token[exponent] == '-')) ++exponent;
    const std::size_t exponent_end = skip_digits(token, exponent);
    if (exponent_end == exponent) return false;
    at = exponent_end;
  }
  if (at != token.size()) return false;
  // The grammar is checked; strtof converts with correct rounding (the C
  // locale is in force: the decimal point is '.').
  const std::string text(token);
  value = std::strtof(text.c_str(), nullptr);
  return true;
}

int NumberReader::get() {
  if (ended_) return EOF;
  const int c = std::getc(file_);
  if (c == EOF || c == ctrl_z) {
    ended_ = true;
    return EOF;
  }
  return c;
}

ReadResult NumberReader::next(float& value) {
  int c = get();
  while (c != EOF && is_space(c)) c = get();
  if (c == EOF) return ReadResult::end_of_data;
  std::string token;
  while (c != EOF && !is_space(c)) {
    if (token.size() > longest_token) return ReadResult::not_a_number;
    token.push_back(static_cast<char>(c));
    c = get();
  }
  return parse_number(token, value) ? ReadResult::number : ReadResult::not_a_number;
}

}  // namespace mlogbar
