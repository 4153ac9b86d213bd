#include "terminal_families.h"

#include <array>

namespace terminal {

namespace {

struct Family {
  std::string_view name;     // TERM is this, or this followed by '-' or '.' and more
  ColourDepth colours;       // where the name does not say 256color
  bool cursorStyles;         // honours DECSCUSR ("CSI n SP q")
  bool cursorColour;         // honours OSC 12 (xterm's ctlseqs, "Operating System Commands")
  std::string_view package;  // the Debian package with the real entry
};

// Every family here speaks xterm's dialect of ECMA-48 (cursor addressing,
// the alternate screen 1049, DEC line drawing through "ESC ( 0", DECCKM and
// DECKPAM for the keys); they differ in colours and cursor shapes. Sources:
// each terminal's own terminfo entry in ncurses' terminfo.src.
constexpr std::array families = {
    Family{"xterm-kitty", ColourDepth::trueColour, true, true, "kitty-terminfo"},
    Family{"kitty", ColourDepth::trueColour, true, true, "kitty-terminfo"},
    Family{"xterm", ColourDepth::indexed256, true, true, "ncurses-term"},
    Family{"rxvt", ColourDepth::basic16, true, true, "ncurses-term"},  // rxvt-unicode: 88 colours
    Family{"st", ColourDepth::indexed256, true, false, "ncurses-term"},
    Family{"mlterm", ColourDepth::indexed256, true, false, "ncurses-term"},
    Family{"foot", ColourDepth::trueColour, true, true, "foot-terminfo"},
    Family{"alacritty", ColourDepth::trueColour, true, true, "ncurses-term"},
    Family{"wezterm", ColourDepth::trueColour, true, true, "ncurses-term"},
    Family{"contour", ColourDepth::trueColour, true, true, "ncurses-term"},
    Family{"vte", ColourDepth::indexed256, true, true, "ncurses-term"},
    Family{"gnome", ColourDepth::indexed256, true, true, "ncurses-term"},
    Family{"konsole", ColourDepth::indexed256, true, false, "ncurses-term"},
    Family{"putty", ColourDepth::basic16, false, false, "ncurses-term"},
    Family{"tmux", ColourDepth::basic8, true, true, "ncurses-term"},
    Family{"screen", ColourDepth::basic8, false, false, "ncurses-base"},  // GNU screen 4 keeps no cursor shape
};

bool names(std::string_view term, std::string_view family) {
  if (!term.starts_with(family)) return false;
  return term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.';
}

std::optional<Family> familyOf(std::string_view term) {
  for (const Family& f : families)
    if (names(term, f.name)) return f;
  // Any other terminal that says it takes xterm's 256 colours.
  if (term.ends_with("-256color")) return Family{"", ColourDepth::indexed256, true, false, "ncurses-term"};
  return std::nullopt;
}

// xterm-256color's entry, less what not every family above has (xterm's
// title stack in smcup, its cursor-blink reset in cnorm, the 256 colours).
TerminalCapabilities xtermCommonSubset() {
  TerminalCapabilities caps;  // the defaults are xterm's
  caps.lineDrawing.enter = "\x1B(0";
  caps.lineDrawing.leave = "\x1B(B";
  for (char vt100 : std::string_view("`afgijklmnopqrstuvwxyz{|}~"))
    caps.lineDrawing.glyph[static_cast<unsigned char>(vt100)] = vt100;  // acsc: each letter draws itself
  caps.resetAttributes = "\x1B(B\x1B[m";
  caps.keypadOn = "\x1B[?1h\x1B=";
  caps.keypadOff = "\x1B[?1l\x1B>";
  return caps;
}

bool asksForDirectColour(const char* colorTerm) {
  const std::string_view c = colorTerm != nullptr ? colorTerm : "";
  return c.find("truecolor") != std::string_view::npos || c.find("24bit") != std::string_view::npos;
}

}  // namespace

std::optional<FamilyHonours> familyHonours(std::string_view term) {
  const std::optional<Family> family = familyOf(term);
  if (!family) return std::nullopt;
  return FamilyHonours{family->cursorStyles, family->cursorColour};
}

std::optional<TerminalCapabilities> builtInDescription(std::string_view term, const char* colorTerm) {
  const std::optional<Family> family = familyOf(term);
  if (!family) return std::nullopt;
  TerminalCapabilities caps = xtermCommonSubset();
  caps.name = std::string(term);
  caps.colours = family->colours;
  if (term.find("256color") != std::string_view::npos && caps.colours < ColourDepth::indexed256)
    caps.colours = ColourDepth::indexed256;
  if (asksForDirectColour(colorTerm) && !names(term, "screen")) caps.colours = ColourDepth::trueColour;
  caps.cursorStyles = family->cursorStyles;
  caps.defaultCursorStyle = family->cursorStyles ? "\x1B[0 q" : "";
  caps.cursorColour = family->cursorColour;
  const std::string name(term);
  caps.substituteNote = "TERM=" + name + " has no terminfo entry here, so a built-in description " +
                        "(xterm-256color's common part) was used; to install the real one: the package " +
                        std::string(family->package) + ", or \"infocmp -x " + name +
                        " | ssh THIS-HOST tic -x -\" from the machine whose terminal it is";
  return caps;
}

}  // namespace terminal
