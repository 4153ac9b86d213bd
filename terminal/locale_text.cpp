/*
 * Both directions pass UTF-8 text to the codepage routines and other sets through eachByte, where
 * a callback maps each high byte by way of its Unicode character. An empty result from the
 * callback abandons the conversion and the input comes back untouched.
 */
#include "locale_text.h"

#include <optional>

#include "code_page_437.h"

namespace terminal {

namespace {

// Byte by byte through a set of one byte a character; ASCII is itself.
template <typename Convert>
std::string eachByte(std::string_view text, Convert convert) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, 0xE9 would be negative and pass for ASCII in the test below.
    auto byte = static_cast<std::uint8_t>(c);
    std::optional<std::uint8_t> converted = byte < 0x80 ? std::optional(byte) : convert(byte);
    if (!converted) return std::string(text);
    out.push_back(static_cast<char>(*converted));
  }
  return out;
}

}  // namespace

std::string cp437FromLocaleText(std::string_view text, const TerminalCharset& charset) {
  if (charset.utf8()) return codepage::utf8ToCp437(text).value_or(std::string(text));
  return eachByte(text, [&](std::uint8_t byte) -> std::optional<std::uint8_t> {
    std::optional<char32_t> ch = charset.decode(byte);
    std::optional<std::uint8_t> code = ch ? codepage::unicodeToCp437(*ch) : std::nullopt;
    // In Latin-1, 0xB6 is the pilcrow, code 0x14 in code page 437, so a text holding it stays
    // unconverted.
    if (!code || *code < 0x80) return std::nullopt;  // a control code's glyph is no text
    return code;
  });
}

std::string localeTextFromCp437(std::string_view cp437, const TerminalCharset& charset) {
  if (charset.utf8()) return codepage::cp437ToUtf8(cp437);
  return eachByte(cp437, [&](std::uint8_t code) { return charset.encode(codepage::cp437ToUnicode(code)); });
}

}  // namespace terminal
