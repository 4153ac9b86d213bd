// Text in code page 437 and in UTF-8, both ways, for names on hosts that
// spell them in UTF-8.
#include "code_page_437.h"

namespace codepage {

namespace {

// One character of well-formed UTF-8 (RFC 3629) from `at`: no overlong
// form, no surrogate, nothing above U+10FFFF.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (byte(at + i) & 0x3F);
  }
  constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < least[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000)) return std::nullopt;
  at += length;
  return ch;
}

}  // namespace

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    auto code = static_cast<std::uint8_t>(c);
    appendUtf8(out, code < 0x80 ? code : cp437ToUnicode(code));
  }
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    std::optional<char32_t> ch = nextUtf8(utf8, at);
    std::optional<std::uint8_t> code = ch ? unicodeToCp437(*ch) : std::nullopt;
    if (!code || (*ch >= 0x80 && *code < 0x80)) return std::nullopt;  // the glyphs of 1-31 and 127 are not text
    out.push_back(static_cast<char>(*code));
  }
  return out;
}

}  // namespace codepage
