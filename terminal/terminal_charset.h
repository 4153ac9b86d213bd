#pragma once
// The character set the terminal's text is in: the locale's, as
// nl_langinfo(CODESET) names it for LC_ALL, LC_CTYPE or LANG, read without
// changing the program's own locale. UTF-8, or a set of one byte a
// character (ISO-8859-1, the C locale's ASCII, ...) whose bytes 0x80-0xFF
// are looked up once through iconv. A set of several bytes a character
// other than UTF-8 is taken for ASCII, whose bytes every such set shares.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

class TerminalCharset {
 public:
  // The locale's, looked up at the first call. A locale the C library does
  // not know counts as UTF-8 when its name says so (as a desktop's locale in
  // a container often does), else as ASCII: never a guess that would send
  // bytes the terminal does not take. Call it before starting threads.
  static TerminalCharset fromLocale();
  // The same, looked up again from the environment as it is now.
  static TerminalCharset fromLocaleNow();
  // By its iconv name ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", ...).
  explicit TerminalCharset(const std::string& codeset);

  const std::string& name() const { return name_; }
  bool utf8() const { return utf8_; }
  // Not UTF-8: the character of a byte 0x80-0xFF, if it stands for one alone.
  std::optional<char32_t> decode(std::uint8_t byte) const;
  // Not UTF-8: the byte of a character, if the set has it (ASCII is itself).
  std::optional<std::uint8_t> encode(char32_t ch) const;

 private:
  std::string name_;
  bool utf8_ = false;
  std::array<char32_t, 128> high_{};  // bytes 0x80-0xFF; 0 where none
};

}  // namespace terminal
