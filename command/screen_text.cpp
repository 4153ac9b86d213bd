#include "screen_text.h"

#include "cp437.h"

namespace command {

namespace {
bool actsOnTeletype(char c) { return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a'; }

std::string converted(std::string_view bytes, bool keepControls) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto code = static_cast<unsigned char>(c);
    if ((code >= 0x20 && code < 0x7f) || (keepControls && actsOnTeletype(c)))
      out += c;
    else
      terminal::appendUtf8(out, terminal::cp437ToUnicode(code));
  }
  return out;
}
}  // namespace

std::string glyphText(std::string_view bytes) { return converted(bytes, false); }

std::string teletypeText(std::string_view bytes) { return converted(bytes, true); }

}  // namespace command
