#pragma once
// What the terminal can do, read once from its terminfo entry (TERM, through
// Debian's libtinfo: setupterm, tigetstr, tigetnum, tigetflag; no curses
// screen) when the terminal opens: colours, cursor addressing, the
// line-drawing set, cursor shapes, and the strings for the screen's modes.
// A terminal that cannot place the cursor is refused with the reason; one
// whose entry is missing runs on its family's built-in description
// (terminal_families.h) where its name tells the family.
#include <array>
#include <stdexcept>
#include <string>

namespace terminal {

// How colours are told to the terminal: none, the 8 ANSI colours (bright
// text as bold), the 16, the xterm 256-colour table, or 24-bit colour.
enum class ColourDepth { none, basic8, basic16, indexed256, trueColour };

// The VT100 line-drawing set as the terminal has it (terminfo acsc, smacs,
// rmacs): for each VT100 letter ('q' horizontal line, 'x' vertical, 'l' 'k'
// 'm' 'j' corners, 't' 'u' 'v' 'w' tees, 'n' cross, 'a' checkerboard, '0'
// block) the byte that draws it once `enter` is written.
struct LineDrawing {
  std::string enter, leave, enable;  // smacs, rmacs, enacs
  std::array<char, 128> glyph{};     // 0 where the terminal has none
  bool has(char vt100) const { return !enter.empty() && glyph[static_cast<unsigned char>(vt100) & 0x7F] != 0; }
};

struct TerminalCapabilities {
  std::string name;  // TERM
  ColourDepth colours = ColourDepth::basic16;
  // cup; ansiCursor when it is ECMA-48's CUP, so that the short relative
  // moves of the same family (CR, LF, CHA, CUF, CUB) apply as well.
  std::string cursorAddress = "\x1B[%i%p1%d;%p2%dH";
  bool ansiCursor = true;
  std::string clearScreen = "\x1B[H\x1B[2J";
  std::string clearLineEnd = "\x1B[K";
  std::string hideCursor = "\x1B[?25l", showCursor = "\x1B[?25h";
  std::string wrapOff = "\x1B[?7l", wrapOn = "\x1B[?7h";
  std::string enterAltScreen = "\x1B[?1049h", leaveAltScreen = "\x1B[?1049l";
  std::string resetAttributes = "\x1B[0m";
  // smkx/rmkx: keypad transmit mode, in which the editing and cursor keys
  // send what the entry's key capabilities say (st sends "CSI P" for Delete
  // without it); empty where the entry has none.
  std::string keypadOn, keypadOff;
  // Ss/Se: the DECSCUSR cursor styles (1 blinking block, 3 blinking
  // underline), and back to the terminal's own.
  // Also where the terminal's family is known to honour them though its
  // entry lacks Ss (terminal_families.h).
  bool cursorStyles = true;
  std::string defaultCursorStyle = "\x1B[0 q";
  // Cs/Cr: the cursor's colour set by OSC 12 ("ESC ] 12 ; #rrggbb BEL"), and
  // the terminal's own again; also where the family is known to honour it.
  bool cursorColour = false;
  std::string defaultCursorColour = "\x1B]112\x07";
  LineDrawing lineDrawing;
  // Where a built-in description stood in for a missing entry, the line
  // that says so (terminal_families.h); empty for a real entry.
  std::string substituteNote;

  // The bytes that put the cursor on row and column (1-based).
  std::string moveTo(int row, int col) const;
};

// Why the terminal cannot be used, in one line for the user.
struct UnusableTerminal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Decides from the terminfo entry of `term` and from `colorTerm`
// (COLORTERM): 24-bit colour where terminfo says so (RGB, Tc), or where
// COLORTERM asks for it and TERM names no terminal known to drop it (GNU
// screen, the Linux console); the Linux virtual console gets its 16 colours.
// Throws UnusableTerminal for an unset TERM, a missing entry whose name
// tells no family, and a terminal without cursor addressing.
TerminalCapabilities readCapabilities(const char* term, const char* colorTerm, bool virtualConsole);

}  // namespace terminal
