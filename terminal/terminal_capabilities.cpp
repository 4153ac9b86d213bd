#include "terminal_capabilities.h"

#include <string_view>

#include "terminal_families.h"

// After the standard headers: term.h defines macros named like its
// capabilities (lines, columns, ...).
#include <term.h>

namespace terminal {

namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

// Without the padding ("$<5>", a delay for the hardware terminals of old,
// which tputs would turn into waits): a terminal emulator needs none, and
// written as it stands it would show.
std::string withoutPadding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      std::size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A string capability of the entry loaded by setupterm; empty when absent.
std::string text(const char* capability) {
  const char* s = tigetstr(capability);
  return present(s) ? withoutPadding(s) : std::string();
}

bool flag(const char* capability) { return tigetflag(capability) > 0; }

// RGB may be a flag, a number or a string; Tc is tmux's flag for it.
bool directColour() {
  return flag("RGB") || flag("Tc") || tigetnum("RGB") > 0 || present(tigetstr("RGB"));
}

bool contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

// GNU screen (4.x) shows 24-bit colours as the default ones, and the Linux
// console keeps its 16: COLORTERM inherited from a desktop terminal around
// them is not about them.
bool dropsDirectColour(std::string_view term) {
  return term.starts_with("screen") || term.starts_with("linux");
}

ColourDepth colourDepth(std::string_view term, const char* colorTerm) {
  const int colours = tigetnum("colors");
  if (directColour()) return ColourDepth::trueColour;
  if ((contains(colorTerm, "truecolor") || contains(colorTerm, "24bit")) && !dropsDirectColour(term))
    return ColourDepth::trueColour;
  if (colours >= 256) return ColourDepth::indexed256;
  if (colours >= 16) return ColourDepth::basic16;
  if (colours >= 8) return ColourDepth::basic8;
  return ColourDepth::none;
}

LineDrawing lineDrawing() {
  LineDrawing set;
  set.enter = text("smacs");
  set.leave = text("rmacs");
  set.enable = text("enacs");
  const std::string pairs = text("acsc");
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    set.glyph[static_cast<unsigned char>(pairs[i]) & 0x7F] = pairs[i + 1];
  if (set.leave.empty()) set.enter.clear();  // no way back from it: better not to enter it
  return set;
}

}  // namespace

std::string TerminalCapabilities::moveTo(int row, int col) const {
  if (ansiCursor) return "\x1B[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
  const char* move = tiparm(cursorAddress.c_str(), row - 1, col - 1);
  return move != nullptr ? withoutPadding(move) : std::string();
}

TerminalCapabilities readCapabilities(const char* term, const char* colorTerm, bool virtualConsole) {
  if (term == nullptr || *term == '\0')
    throw UnusableTerminal("TERM is not set, so the kind of terminal is unknown");
  const std::string name(term);
  int error = 0;
  if (setupterm(term, -1, &error) != 0) {  // OK is 0
    if (auto builtIn = builtInDescription(name, colorTerm)) {
      if (virtualConsole) builtIn->colours = ColourDepth::basic16;
      return *builtIn;
    }
    if (error == -1) throw UnusableTerminal("no terminfo database to look up TERM=" + name + " in");
    throw UnusableTerminal("the terminal type \"" + name + "\" (TERM) is not in the terminfo database");
  }
  struct Loaded {
    ~Loaded() { del_curterm(cur_term); }
  } loaded;

  TerminalCapabilities caps;
  caps.name = name;
  caps.cursorAddress = text("cup");
  if (caps.cursorAddress.empty() || flag("hc") || flag("gn"))
    throw UnusableTerminal("the terminal type \"" + name + "\" cannot place the cursor (no cup in its terminfo entry)");
  caps.ansiCursor = caps.cursorAddress.starts_with("\x1B[%i%p1%d;%p2%dH");
  caps.colours = virtualConsole ? ColourDepth::basic16 : colourDepth(name, colorTerm);
  caps.clearScreen = text("clear");
  caps.clearLineEnd = text("el");
  caps.hideCursor = text("civis");
  caps.showCursor = text("cnorm");
  caps.wrapOff = text("rmam");
  caps.wrapOn = text("smam");
  caps.enterAltScreen = text("smcup");
  caps.leaveAltScreen = text("rmcup");
  caps.resetAttributes = text("sgr0");
  caps.keypadOn = text("smkx");
  caps.keypadOff = text("rmkx");
  if (caps.resetAttributes.empty() && caps.colours != ColourDepth::none) caps.resetAttributes = "\x1B[0m";
  const FamilyHonours honours = familyHonours(name).value_or(FamilyHonours{});
  caps.cursorStyles = present(tigetstr("Ss")) || honours.cursorStyles;
  caps.defaultCursorStyle = caps.cursorStyles ? text("Se") : "";
  if (caps.cursorStyles && caps.defaultCursorStyle.empty()) caps.defaultCursorStyle = "\x1B[0 q";
  caps.cursorColour = present(tigetstr("Cs")) || honours.cursorColour;
  caps.defaultCursorColour = caps.cursorColour ? text("Cr") : "";
  if (caps.cursorColour && caps.defaultCursorColour.empty()) caps.defaultCursorColour = "\x1B]112\x07";
  caps.lineDrawing = lineDrawing();
  return caps;
}

}  // namespace terminal
