#include "screen_text.h"

namespace command {

namespace {
bool actsOnTeletype(char c) { return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a'; }
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }
}  // namespace

void showContent(Teletype& out, std::string_view bytes) {
  // Runs of text as they are; control codes that do not act, as glyphs.
  while (!bytes.empty()) {
    std::size_t run = 0;
    while (run < bytes.size() && (!isControl(bytes[run]) || actsOnTeletype(bytes[run]))) ++run;
    out.print(bytes.substr(0, run));
    bytes.remove_prefix(run);
    std::size_t controls = 0;
    while (controls < bytes.size() && isControl(bytes[controls]) && !actsOnTeletype(bytes[controls])) ++controls;
    out.printGlyphs(bytes.substr(0, controls));
    bytes.remove_prefix(controls);
  }
}

}  // namespace command
