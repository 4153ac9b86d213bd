#include "terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string_view>

namespace terminal {

namespace {

const char* localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return "C";
}

bool namesUtf8(std::string_view name) {
  std::string lower;
  for (char c : name)
    if (c != '-' && c != '_') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf8") != std::string::npos;
}

// The character one byte stands for in `codeset`, through iconv.
std::optional<char32_t> decodeByte(iconv_t cd, std::uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0) return std::nullopt;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24);
}

// The locale's character set, looked at once: LC_CTYPE is set from the
// environment for the moment of the look and put back, before any thread
// runs. (newlocale would not touch it, but leaks with LOCPATH set.)
std::string localeCodeset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string before = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return namesUtf8(localeName()) ? "UTF-8" : "ANSI_X3.4-1968";
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, before.c_str());
  return codeset;
}

}  // namespace

TerminalCharset TerminalCharset::fromLocale() {
  static const std::string codeset = localeCodeset();
  return TerminalCharset(codeset);
}

TerminalCharset TerminalCharset::fromLocaleNow() { return TerminalCharset(localeCodeset()); }

TerminalCharset::TerminalCharset(const std::string& codeset) : name_(codeset), utf8_(namesUtf8(codeset)) {
  if (utf8_) return;
  iconv_t cd = iconv_open("UTF-32LE", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return;  // unknown to iconv: ASCII only
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    high_[static_cast<std::size_t>(byte - 0x80)] = decodeByte(cd, static_cast<std::uint8_t>(byte)).value_or(0);
  iconv_close(cd);
}

std::optional<char32_t> TerminalCharset::decode(std::uint8_t byte) const {
  if (byte < 0x80) return byte;
  char32_t ch = high_[byte - 0x80u];
  if (ch == 0) return std::nullopt;
  return ch;
}

std::optional<std::uint8_t> TerminalCharset::encode(char32_t ch) const {
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  auto at = std::find(high_.begin(), high_.end(), ch);
  if (at == high_.end()) return std::nullopt;
  return static_cast<std::uint8_t>(0x80 + (at - high_.begin()));
}

}  // namespace terminal
