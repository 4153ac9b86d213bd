// What the terminal owner decides from TERM, COLORTERM and the locale: the
// colours, cursor addressing and line-drawing set from the real terminfo
// database, the character set from the real C library, and the bytes every
// glyph of code page 437 becomes in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cp437.h"
#include "glyph_encoder.h"
#include "terminal_capabilities.h"
#include "terminal_charset.h"

namespace terminal {
namespace {

// Feeds tables of terminal names, locales and code page 437 codes to the code under test and
// compares what comes back. readCapabilities turns a TERM name, COLORTERM and a console flag into
// a description of the terminal, or throws UnusableTerminal. That description's line-drawing set
// and a TerminalCharset then make a GlyphEncoder, whose append writes the bytes for one code. The
// expected values depend on the terminfo entries and the C library of the machine that runs the
// tests. The locale test also changes LC_ALL for the whole process, so the guard object Locale
// puts it back.
TEST(TerminalKindsCapabilities, ColoursAndCursorAddressingFromTerminfo) {
  struct Case {
    const char* term;
    const char* colorTerm;
    bool virtualConsole;
    ColourDepth colours;
    bool lineDrawing;
  };
  // The rows pair up to show what each input adds. COLORTERM lifts xterm-256color from 256 colours
  // to true colour and vt100 from none, but leaves screen and linux at 8. The console flag alone
  // takes linux from 8 to 16.
  for (const Case& c : {
           Case{"xterm-256color", "truecolor", false, ColourDepth::trueColour, true},
           Case{"xterm-256color", nullptr, false, ColourDepth::indexed256, true},
           Case{"xterm-256color", "24bit", false, ColourDepth::trueColour, true},
           Case{"xterm", nullptr, false, ColourDepth::basic8, true},
           Case{"xterm-direct", nullptr, false, ColourDepth::trueColour, true},  // RGB in terminfo
           Case{"xterm-kitty", nullptr, false, ColourDepth::trueColour, true},   // Tc, or kitty's built-in
           Case{"tmux-256color", "truecolor", false, ColourDepth::trueColour, true},
           // GNU screen shows 24-bit colours as the default ones.
           Case{"screen", "truecolor", false, ColourDepth::basic8, true},
           Case{"screen-256color", "truecolor", false, ColourDepth::indexed256, true},
           Case{"linux", "truecolor", false, ColourDepth::basic8, true},
           Case{"linux", nullptr, true, ColourDepth::basic16, true},
           Case{"vt100", "truecolor", false, ColourDepth::trueColour, true},
           Case{"vt100", nullptr, false, ColourDepth::none, true},
           Case{"vt52", nullptr, false, ColourDepth::none, false},
       }) {
    // A null COLORTERM means the variable is unset. Adding a null pointer to a std::string is
    // undefined, hence the replacement text.
    SCOPED_TRACE(std::string(c.term) + " COLORTERM=" + (c.colorTerm ? c.colorTerm : "(unset)"));
    TerminalCapabilities caps = readCapabilities(c.term, c.colorTerm, c.virtualConsole);
    EXPECT_EQ(caps.colours, c.colours);
    // The letters stand for the horizontal line (q) and the upper left corner (l). Both must be
    // there for a terminal to count as having the set, so a single missing one gives false.
    EXPECT_EQ(caps.lineDrawing.has('q') && caps.lineDrawing.has('l'), c.lineDrawing);
    EXPECT_EQ(caps.moveTo(1, 1).empty(), false);
  }
  TerminalCapabilities vt52 = readCapabilities("vt52", nullptr, false);
  EXPECT_FALSE(vt52.ansiCursor);
  // Rows and columns count from 1, and each is sent as one character, the blank 0x20 plus the
  // distance from the first. Row 3 gives 0x20 + 2 = 0x22, the double quote; column 18 gives 0x20 +
  // 17 = 0x31, the digit 1.
  EXPECT_EQ(vt52.moveTo(3, 18), "\x1BY\"1") << "row and column as characters from the blank";
  TerminalCapabilities vt100 = readCapabilities("vt100", nullptr, false);
  // The byte 0x0F shifts back to the normal character set and so undoes the 0x0E that enters line
  // drawing. Resetting the attributes therefore also ends a run of lines.
  EXPECT_EQ(vt100.resetAttributes, "\x1B[m\x0F") << "without the padding $<2>";
  EXPECT_EQ(vt100.lineDrawing.enter, "\x0E");
  EXPECT_TRUE(readCapabilities("xterm-256color", nullptr, false).cursorStyles);
  EXPECT_FALSE(vt100.cursorStyles);
}

// Keypad transmit mode and the cursor as each entry says it, or its family
// where the entry lacks Ss or Cs (urxvt, mlterm); no note where a real
// entry is used, one where a built-in description stands in for a missing one.
TEST(TerminalKindsCapabilities, KeypadModeCursorAndTheNoteOfEachDescription) {
  struct Case {
    const char* term;
    const char* keypadOn;
    const char* keypadOff;
    bool cursorStyles, cursorColour;
    bool builtIn;
  };
  // No database is expected to know xterm-mlogtest, so that row gets the built-in description and
  // must carry a note. The rxvt entry switches the keypad alone, without the cursor-key mode ?1
  // that the xterm row sets as well.
  for (const Case& c : {Case{"xterm-256color", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", true, true, false},
                        Case{"st-256color", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", true, false, false},
                        Case{"rxvt-unicode-256color", "\x1B=", "\x1B>", true, true, false},
                        Case{"mlterm", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", true, false, false},
                        Case{"screen", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", false, false, false},
                        Case{"linux", "", "", false, false, false},  // its keys are the same in both modes
                        Case{"vt100", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", false, false, false},
                        Case{"xterm-mlogtest", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", true, true, true}}) {
    SCOPED_TRACE(c.term);
    const TerminalCapabilities caps = readCapabilities(c.term, nullptr, false);
    EXPECT_EQ(caps.keypadOn, c.keypadOn);
    EXPECT_EQ(caps.keypadOff, c.keypadOff);
    EXPECT_EQ(caps.cursorStyles, c.cursorStyles);
    EXPECT_EQ(caps.cursorColour, c.cursorColour);
    // The note is empty exactly when a real entry was used, so this fails both for a note too many
    // and for a missing one.
    EXPECT_EQ(caps.substituteNote.empty(), !c.builtIn);
  }
}

// A missing entry whose name tells its family: the built-in description,
// with the family's colours and cursor shapes and the package to install.
TEST(TerminalKindsCapabilities, AMissingEntryOfAKnownFamilyRunsOnABuiltInDescription) {
  struct Case {
    const char* term;
    const char* colorTerm;
    ColourDepth colours;
    bool cursorStyles;
    const char* package;
  };
  // The made-up part of each name keeps it out of the database, so what stands before the
  // separator has to tell the family. The last row has no family at all and is accepted for its
  // ending -256color. COLORTERM counts here as it does for real entries: tmux gets true colour
  // from it, while screen stays at 8.
  for (const Case& c : {
           Case{"xterm-mlogtest", nullptr, ColourDepth::indexed256, true, "ncurses-term"},
           Case{"kitty-mlogtest", nullptr, ColourDepth::trueColour, true, "kitty-terminfo"},
           Case{"rxvt-unicode-mlogtest", nullptr, ColourDepth::basic16, true, "ncurses-term"},
           Case{"rxvt-mlogtest-256color", nullptr, ColourDepth::indexed256, true, "ncurses-term"},
           Case{"st-mlogtest", nullptr, ColourDepth::indexed256, true, "ncurses-term"},
           Case{"screen.mlogtest", "truecolor", ColourDepth::basic8, false, "ncurses-base"},
           Case{"tmux-mlogtest", "truecolor", ColourDepth::trueColour, true, "ncurses-term"},
           Case{"mlterm-mlogtest", nullptr, ColourDepth::indexed256, true, "ncurses-term"},
           Case{"foot-mlogtest", nullptr, ColourDepth::trueColour, true, "foot-terminfo"},
           Case{"alacritty-mlogtest", nullptr, ColourDepth::trueColour, true, "ncurses-term"},
           Case{"vte-mlogtest", nullptr, ColourDepth::indexed256, true, "ncurses-term"},
           Case{"mlogtest-256color", nullptr, ColourDepth::indexed256, true, "ncurses-term"},
       }) {
    SCOPED_TRACE(c.term);
    const TerminalCapabilities caps = readCapabilities(c.term, c.colorTerm, false);
    // The name stays the one from TERM and does not become that of the family whose description
    // stands in.
    EXPECT_EQ(caps.name, c.term);
    EXPECT_EQ(caps.colours, c.colours);
    EXPECT_EQ(caps.cursorStyles, c.cursorStyles);
    EXPECT_TRUE(caps.ansiCursor);
    EXPECT_EQ(caps.moveTo(3, 18), "\x1B[3;18H");
    EXPECT_EQ(caps.enterAltScreen, "\x1B[?1049h");
    EXPECT_TRUE(caps.lineDrawing.has('q') && caps.lineDrawing.has('l'));
    const std::string& note = caps.substituteNote;
    EXPECT_NE(note.find("TERM=" + std::string(c.term) + " has no terminfo entry here"), std::string::npos) << note;
    EXPECT_NE(note.find(c.package), std::string::npos) << note;
    EXPECT_NE(note.find("infocmp -x " + std::string(c.term)), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << "one line";
  }
}

// A refusal is an UnusableTerminal whose text holds the reason. A family name counts only when a
// separator follows it: st-mlogtest runs on a built-in description, but stx-mlogtest and xtermish
// merely begin with the same letters and are refused. An empty TERM has a reason of its own, apart
// from an unknown name.
TEST(TerminalKindsCapabilities, ATerminalThatCannotPlaceTheCursorIsRefusedWithTheReason) {
  struct Case {
    const char* term;
    const char* reason;
  };
  for (const Case& c : {Case{"dumb", "\"dumb\" cannot place the cursor"},
                        Case{"no-such-terminal", "\"no-such-terminal\" (TERM) is not in the terminfo database"},
                        Case{"stx-mlogtest", "\"stx-mlogtest\" (TERM) is not in the terminfo database"},
                        Case{"xtermish", "\"xtermish\" (TERM) is not in the terminfo database"},
                        Case{"stx-mlogtest", "\"stx-mlogtest\" (TERM) is not in the terminfo database"},
                        Case{"xtermish", "\"xtermish\" (TERM) is not in the terminfo database"},
                        Case{"", "TERM is not set"}}) {
    try {
      readCapabilities(c.term, nullptr, false);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining names are
      // still tried.
      ADD_FAILURE() << c.term << " was taken";
    } catch (const UnusableTerminal& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

// Sets LC_ALL for as long as the object lives and restores it afterwards. The environment belongs
// to the whole process, so two such objects must end in the reverse order of their start. It does
// not call setlocale itself; what reads the locale has to run while the object exists.
struct Locale {
  explicit Locale(const char* lcAll) {
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // replaced the variable.
    if (const char* before = std::getenv("LC_ALL")) saved = before;
    ::setenv("LC_ALL", lcAll, 1);
  }
  ~Locale() {
    if (saved) ::setenv("LC_ALL", saved->c_str(), 1);
    else ::unsetenv("LC_ALL");
  }
  // Empty optional: LC_ALL was not set and gets unset again. An empty string is a different case,
  // a variable that was set to nothing, and is put back as such.
  std::optional<std::string> saved;
};

TEST(TerminalKindsCharset, FromTheLocaleOrASoundFallback) {
  struct Case {
    const char* locale;
    bool utf8;
    std::optional<std::uint8_t> eAcute;  // how é is written, if at all
  };
  // For an unknown locale a name ending in UTF-8, in either spelling, is enough to choose UTF-8.
  // The unknown ISO-8859-1 locale is not taken at its word: é must have no byte there, as in the C
  // locale, though real Latin-1 has 0xE9 for it.
  for (const Case& c : {Case{"C", false, std::nullopt}, Case{"POSIX", false, std::nullopt},
                        Case{"C.UTF-8", true, std::nullopt},
                        // Locales the C library does not know: the name tells.
                        Case{"xx_YY.UTF-8", true, std::nullopt}, Case{"xx_YY.utf8", true, std::nullopt},
                        Case{"xx_YY.ISO-8859-1", false, std::nullopt}}) {
    SCOPED_TRACE(c.locale);
    // It needs a name: a temporary would be gone at the semicolon, and LC_ALL restored before
    // fromLocaleNow runs.
    Locale locale(c.locale);
    TerminalCharset charset = TerminalCharset::fromLocaleNow();
    EXPECT_EQ(charset.utf8(), c.utf8) << charset.name();
    // The column for é is compared for sets of one byte a character only; in the UTF-8 rows its
    // nullopt states nothing.
    if (!c.utf8) {
      EXPECT_EQ(charset.encode(U'\u00E9'), c.eAcute);
    }
  }
  TerminalCharset latin1("ISO-8859-1");
  EXPECT_EQ(latin1.encode(U'\u00E9'), 0xE9);
  EXPECT_EQ(latin1.decode(0xE9), U'\u00E9');
  EXPECT_EQ(latin1.encode(U'\u2554'), std::nullopt);
  TerminalCharset latin9("ISO-8859-15");
  EXPECT_EQ(latin9.decode(0xA4), U'\u20AC') << "the euro sign where Latin-1 has the currency sign";
}

// Every glyph written in a set of one byte a character: never a byte
// 0x80-0x9F (C1 controls there), never a byte that is not the set's.
TEST(TerminalKindsGlyphEncoder, NoC1ByteAndBoxesThroughTheLineDrawingSet) {
  const LineDrawing xtermLines = readCapabilities("xterm", nullptr, false).lineDrawing;
  const LineDrawing noLines{};
  for (const char* set : {"ISO-8859-1", "ANSI_X3.4-1968", "ISO-8859-15"}) {
    for (const LineDrawing* lines : {&xtermLines, &noLines}) {
      SCOPED_TRACE(std::string(set) + (lines == &noLines ? " without a line-drawing set" : " with xterm's"));
      GlyphEncoder encoder(TerminalCharset(set), *lines);
      // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
      // not end.
      for (int code = 0; code < 256; ++code) {
        std::string out;
        // append records here whether the line-drawing set is switched on, and endLines switches
        // it off again. Starting at false for each code makes out hold the whole sequence,
        // entering and leaving included.
        bool drawing = false;
        encoder.append(out, static_cast<std::uint8_t>(code), drawing);
        encoder.endLines(out, drawing);
        for (char ch : out) {
          // Where char is signed, 0x80 would read as -128 and the range check below could not
          // catch it.
          auto byte = static_cast<unsigned char>(ch);
          EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << "code " << code;
          if (std::string(set) == "ANSI_X3.4-1968") {
            EXPECT_LT(byte, 0x80) << "code " << code;
          }
        }
      }
    }
  }
  struct Glyph {
    std::uint8_t code;
    std::string latin1;  // with xterm's line-drawing set
    std::string ascii;   // without any
  };
  GlyphEncoder latin1(TerminalCharset("ISO-8859-1"), xtermLines);
  GlyphEncoder ascii(TerminalCharset("ANSI_X3.4-1968"), noLines);
  // Codes below 0x20 are glyphs here and not controls: 0x07 becomes a dot and 0x0D a question
  // mark, so neither rings the bell nor returns the carriage.
  for (const Glyph& g : {Glyph{0xC9, "\x1B(0l\x1B(B", "+"},  // ╔ as a single corner
                         Glyph{0xCD, "\x1B(0q\x1B(B", "="},  // ═
                         Glyph{0xBA, "\x1B(0x\x1B(B", "|"},  // ║
                         Glyph{0xB1, "\x1B(0a\x1B(B", "#"},  // ▒ as the checkerboard
                         Glyph{0xDB, "\x1B(0a\x1B(B", "#"},  // █: xterm's set has no solid block
                         Glyph{0x82, "\xE9", "e"},           // é
                         Glyph{0xAB, "\xBD", "?"},           // ½
                         Glyph{0x07, "\xB7", "o"},           // • as the middle dot
                         Glyph{0x1A, ">", ">"},              // →
                         Glyph{0x0D, "?", "?"},              // ♪
                         Glyph{0xFF, "\xA0", " "},           // the no-break blank
                         Glyph{'A', "A", "A"}}) {
    SCOPED_TRACE(int(g.code));
    std::string out;
    bool drawing = false;
    latin1.append(out, g.code, drawing);
    latin1.endLines(out, drawing);
    EXPECT_EQ(out, g.latin1);
    out.clear();
    // Uses the same flag, which endLines has just cleared. Without a line-drawing set there is
    // nothing to switch off afterwards.
    ascii.append(out, g.code, drawing);
    EXPECT_EQ(out, g.ascii);
  }
  std::string frame;
  bool drawing = false;
  // The codes become l, q, q, then x outside the set, then k after entering it again. int{'x'}
  // gives the list a single element type, without which it would not compile.
  for (int code : {0xC9, 0xCD, 0xCD, int{'x'}, 0xBB}) latin1.append(frame, static_cast<std::uint8_t>(code), drawing);
  latin1.endLines(frame, drawing);
  EXPECT_EQ(frame, "\x1B(0lqq\x1B(Bx\x1B(0k\x1B(B") << "the set entered once for a run of lines";
  // Unlike append, text lets carriage return and line feed through as controls, and the set is
  // left before them.
  EXPECT_EQ(latin1.text("\xC9\xCD\r\n\x82"), "\x1B(0lq\x1B(B\r\n\xE9") << "a teletype's text";
}

TEST(TerminalKindsGlyphEncoder, Utf8IsTheCodePageItself) {
  // The encoder is given xterm's line-drawing set, yet drawing must stay false: UTF-8 has every
  // glyph, so box characters are written directly too.
  GlyphEncoder utf8(TerminalCharset("UTF-8"), readCapabilities("xterm", nullptr, false).lineDrawing);
  for (int code = 0; code < 256; ++code) {
    std::string out, expected;
    bool drawing = false;
    utf8.append(out, static_cast<std::uint8_t>(code), drawing);
    EXPECT_FALSE(drawing);
    appendUtf8(expected, cp437ToUnicode(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(out, expected) << code;
  }
}

}  // namespace
}  // namespace terminal
