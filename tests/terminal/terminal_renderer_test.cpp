#include "terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "glyph_encoder.h"
#include "terminal_capabilities.h"
#include "terminal_charset.h"
#include "vt_screen.h"

namespace terminal {
namespace {

// What the terminal shows before the program draws: a shell's text, in
// the terminal's own colours.
constexpr char32_t before = U'.';

// A renderer drawing into an emulated terminal of the given size, which
// shows a screen full of `before` when it starts.
struct Rig {
  explicit Rig(ColourDepth depth = ColourDepth::trueColour, int rows = devices::screenRows, int cols = devices::screenCols)
      : vt(rows, cols), renderer([this](std::string_view bytes) { vt.write(bytes); }, depth, {rows, cols}) {
    for (int row = 1; row <= rows; ++row) vt.write("\x1B[" + std::to_string(row) + "H" + std::string(static_cast<std::size_t>(cols), '.'));
  }

  // Draws one frame and returns its bytes too, for tests that check how short the output is.
  std::string show() {
    std::string out = renderer.frame(video, cursor);
    vt.write(out);
    return out;
  }

  // Every cell the program wrote shows as the video memory's, in glyph and
  // colours; the others keep what the terminal showed, or are blank after a
  // repaint.
  void expectShowsVideo(const char* when, char32_t unwritten = before) {
    for (int row = 1; row <= std::min(vt.rows(), devices::screenRows); ++row)
      for (int col = 1; col <= std::min(vt.cols(), devices::screenCols); ++col) {
        devices::Cell want = video.cell(row, col);
        mlogtest::ScreenCell got = vt.cell(row, col);
        if (!video.written(row, col)) {
          ASSERT_EQ(got.codepoint, unwritten) << when << " at " << row << "," << col << ", never written";
          continue;
        }
        ASSERT_EQ(got.codepoint, cp437(want.ch)) << when << " at " << row << "," << col;
        ASSERT_EQ(got.fgIndex(), want.attr & 0x0F) << when << " at " << row << "," << col;
        ASSERT_EQ(got.bgIndex(), (want.attr >> 4) & 7) << when << " at " << row << "," << col;
        ASSERT_EQ(got.blink, (want.attr & 0x80) != 0) << when << " at " << row << "," << col;
      }
    const bool inside = cursor.row <= vt.rows() && cursor.col <= vt.cols();
    if (cursor.visible && inside) {
      EXPECT_EQ(vt.cursor().row, cursor.row) << when;
      EXPECT_EQ(vt.cursor().col, cursor.col) << when;
    }
    EXPECT_EQ(vt.cursor().visible, cursor.visible && inside) << when;
  }

  static char32_t cp437(std::uint8_t code);

  mlogtest::VtScreen vt;
  TerminalRenderer renderer;
  devices::VideoMemory video;
  devices::CursorState cursor;
};

// The glyphs read off the IBM PC character set, for the codes the tests use.
char32_t Rig::cp437(std::uint8_t code) {
  // Kept apart from the program's own table, so a wrong entry there is not repeated here.
  switch (code) {
    case 0: return U' ';
    case 1: return U'\u263A';
    case 0x7F: return U'\u2302';
    case 0xB0: return U'\u2591';
    case 0xC9: return U'\u2554';
    case 0xCD: return U'\u2550';
    case 0xE1: return U'\u00DF';
    case 0xFE: return U'\u25A0';
    case 0xFF: return U'\u00A0';
    default: return code < 0x80 ? code : U'?';
  }
}

devices::Cell cell(char ch, std::uint8_t attr) { return devices::Cell{static_cast<std::uint8_t>(ch), attr}; }

// A code from 0x80 up that is added here needs its case in Rig::cp437() too, or a question mark is
// expected for it.
const std::uint8_t glyphs[] = {0, 1, 'A', 0x7F, 0xB0, 0xC9, 0xCD, 0xE1, 0xFE, 0xFF};

TEST(TerminalRenderer, ShowsGlyphsAndEveryColourAtEachDepth) {
  for (ColourDepth depth : {ColourDepth::trueColour, ColourDepth::indexed256, ColourDepth::basic16}) {
    Rig rig(depth);
    for (int attr = 0; attr < 256; ++attr)
      rig.video.setCell(1 + attr / 80, 1 + attr % 80, devices::Cell{glyphs[attr % 10], static_cast<std::uint8_t>(attr)});
    rig.show();
    rig.expectShowsVideo(depth == ColourDepth::trueColour ? "true colour" : depth == ColourDepth::indexed256 ? "256" : "16");
  }
}

TEST(TerminalRenderer, ChangedCellsOnlyWithTheShortestSequences) {
  Rig rig;
  for (int col = 23; col < 63; ++col) rig.video.setCell(8, col, cell(' ', 0x70));
  for (int col = 1; col <= 80; ++col) rig.video.setCell(25, col, cell('K', 0x30));
  rig.cursor = {8, 23, true, 6, 7};
  rig.show();
  EXPECT_EQ(rig.show(), "") << "nothing changed";

  struct Edit { const char* what; int row, col; devices::Cell c; int cursorCol; std::string bytes; };
  for (const Edit& e : std::vector<Edit>{
           // The first echo changes colours; after that the terminal's cursor
           // and colours are already right and the character alone is written.
           {"first key", 8, 23, cell('a', 0x70), 24, "\x1B[48;2;170;170;170ma"},
           {"steady typing", 8, 24, cell('b', 0x70), 25, "b"},
           {"steady typing", 8, 25, cell('c', 0x70), 26, "c"},
           {"only the text colour changes", 8, 26, cell('d', 0x74), 27, "\x1B[38;2;170;0;0md"},
           {"blink on", 8, 27, cell('e', 0xF4), 28, "\x1B[5me"},
           {"a cell further on the row", 8, 40, cell('f', 0xF4), 41, "\x1B[40Gf"},
           {"back to column 1", 8, 1, cell('g', 0xF4), 2, "\rg"},
           {"next row, same column", 9, 2, cell('h', 0xF4), 3, "\nh"},
           // After the last column terminals differ (wrap pending or not):
           // only an absolute move is safe.
           {"the last column", 8, 80, cell('i', 0xF4), 78, "\x1B[8;80Hi\x1B[78G"},
       }) {
    rig.video.setCell(e.row, e.col, e.c);
    rig.cursor.row = e.row;
    rig.cursor.col = e.cursorCol;
    EXPECT_EQ(rig.show(), e.bytes) << e.what;
  }
  rig.expectShowsVideo("after the edits");
}

TEST(TerminalRenderer, AnySequenceOfFramesEndsAsVideoMemory) {
  Rig rig(ColourDepth::indexed256);
  std::mt19937 random(1990);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int frame = 0; frame < 300; ++frame) {
    for (int edits = pick(12); edits >= 0; --edits) {
      // Runs along a row, with gaps, in few colours: the cases the shortcuts take.
      int row = 1 + pick(25), col = 1 + pick(80);
      for (int n = pick(6); n >= 0 && col <= 80; --n, col += 1 + pick(3))
        rig.video.setCell(row, col, devices::Cell{glyphs[pick(10)], static_cast<std::uint8_t>(pick(2) ? 0x1E : pick(256))});
    }
    rig.cursor = {1 + pick(25), 1 + pick(80), pick(4) != 0, pick(2) ? 6 : 0, 7};
    rig.show();
    rig.expectShowsVideo(("frame " + std::to_string(frame)).c_str());
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(TerminalRenderer, CursorShapeAndVisibility) {
  Rig rig;
  struct Look { devices::CursorState cursor; mlogtest::CursorShape shape; };
  for (Look look : {Look{{3, 4, true, 6, 7}, mlogtest::CursorShape::underline},
                    Look{{3, 5, true, 0, 7}, mlogtest::CursorShape::block},
                    Look{{3, 5, false, 0, 7}, mlogtest::CursorShape::block},
                    Look{{4, 6, true, 6, 7}, mlogtest::CursorShape::underline}}) {
    rig.cursor = look.cursor;
    rig.show();
    EXPECT_EQ(rig.vt.cursor().visible, look.cursor.visible);
    if (look.cursor.visible) {
      EXPECT_EQ(rig.vt.cursor().shape, look.shape);
      EXPECT_EQ(rig.vt.cursor().row, look.cursor.row);
      EXPECT_EQ(rig.vt.cursor().col, look.cursor.col);
    }
  }
}

// Where the terminal takes a cursor colour, the cursor has the text colour
// of the cell it is on, as the VGA draws it; said only when it changes, and
// the terminal's own colour again for a child program.
TEST(TerminalRenderer, CursorColourIsTheTextColourOfItsCell) {
  TerminalCapabilities caps = readCapabilities("xterm-256color", nullptr, false);
  ASSERT_TRUE(caps.cursorColour) << "Cs in xterm-256color's entry";
  GlyphEncoder utf8(TerminalCharset("UTF-8"), caps.lineDrawing);
  std::string written;
  TerminalRenderer renderer([&](std::string_view bytes) { written += bytes; }, caps, utf8, {25, 80});
  devices::VideoMemory video;
  video.setCell(5, 10, cell('a', 0x1F));  // white on blue: a field
  video.setCell(5, 11, cell('b', 0x70));  // black on grey
  video.setCell(5, 12, cell('c', 0x7F));  // white on grey
  struct Step {
    int col;
    std::string said;  // the OSC 12 in the frame; empty for none
  };
  for (const Step& step : {Step{10, "\x1B]12;#ffffff\x07"}, Step{11, "\x1B]12;#000000\x07"},
                           Step{12, "\x1B]12;#ffffff\x07"}, Step{12, ""}}) {
    SCOPED_TRACE(step.col);
    const std::string out = renderer.frame(video, {5, step.col, true, 6, 7});
    const std::size_t osc = out.find("\x1B]12;");
    EXPECT_EQ(osc == std::string::npos ? std::string() : out.substr(osc, step.said.size()), step.said);
  }
  renderer.handOver(0x07);
  EXPECT_NE(written.find(caps.defaultCursorColour), std::string::npos) << "the terminal's own for the child";
  EXPECT_EQ(caps.defaultCursorColour, "\x1B]112\x07");
}

TEST(TerminalRenderer, SmallTerminalIsClippedAndRedrawnWhenItGrows) {
  Rig rig(ColourDepth::trueColour, 10, 30);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      rig.video.setCell(row, col, devices::Cell{static_cast<std::uint8_t>('A' + (row + col) % 26), static_cast<std::uint8_t>(row * 3 + col)});
  rig.cursor = {20, 70, true, 6, 7};  // outside the terminal
  rig.show();
  rig.expectShowsVideo("clipped to 10x30");

  rig.vt.resize(25, 80);
  rig.renderer.resize({25, 80});
  rig.vt.write(rig.renderer.repaint());
  rig.expectShowsVideo("grown to 80x25");
}

TEST(TerminalRenderer, HandOverLeavesColoursAndCursorForTheChild) {
  Rig rig;
  rig.cursor = {12, 5, false, 6, 7};
  rig.show();
  rig.renderer.handOver(0x2E);  // yellow on green
  rig.vt.write("dir");
  for (int col = 5; col <= 7; ++col) {
    EXPECT_EQ(rig.vt.cell(12, col).fgIndex(), 14);
    EXPECT_EQ(rig.vt.cell(12, col).bgIndex(), 2);
  }
  EXPECT_EQ(rig.vt.rowText(12).substr(4, 3), "dir");

  rig.renderer.takeBack();  // the child drew over everything
  std::string redraw = rig.renderer.frame(rig.video, rig.cursor);
  rig.vt.write(redraw);
  rig.expectShowsVideo("after takeBack", U' ');
}

// The first frame draws over what the terminal shows and sends only the
// cells the program wrote; a repaint clears first and paints the others blank.
TEST(TerminalRenderer, DrawsOverWhatIsThereUntilARepaint) {
  Rig rig;
  for (int col = 18; col <= 57; ++col) rig.video.setCell(3, col, cell('\xCD', 0xB0));
  rig.video.setCell(5, 23, cell('B', 0xB0));
  const std::string first = rig.show();
  EXPECT_EQ(first.find("\x1B[2J"), std::string::npos) << "never clears at start";
  EXPECT_EQ(first.find("\x1B[K"), std::string::npos);
  rig.expectShowsVideo("first frame");
  EXPECT_EQ(rig.vt.cell(4, 18).codepoint, before) << "between the written rows";
  EXPECT_LT(first.size(), 200u) << "41 cells, not 2000";

  rig.video.setCell(25, 1, cell('x', 0x07));
  rig.show();
  rig.expectShowsVideo("second frame");

  rig.vt.write(rig.renderer.repaint());
  EXPECT_NE(rig.vt.cell(4, 18).codepoint, before);
  rig.expectShowsVideo("repainted", U' ');
}

// In a terminal that is not UTF-8, the frames go through the line-drawing
// set and the rest is plain ASCII: nothing that could be a C1 control.
TEST(TerminalRenderer, BoxesThroughTheLineDrawingSetOutsideUtf8) {
  mlogtest::VtScreen vt(25, 80);
  TerminalCapabilities caps = readCapabilities("xterm", nullptr, false);
  GlyphEncoder ascii(TerminalCharset("ANSI_X3.4-1968"), caps.lineDrawing);
  TerminalRenderer renderer([&](std::string_view bytes) { vt.write(bytes); }, caps, ascii, {25, 80});
  devices::VideoMemory video;
  const std::string top = "\xC9\xCD\xCD\xBB", bottom = "\xC8\xCD\xCD\xBC", text = "Caf\x82";
  for (int i = 0; i < 4; ++i) {
    video.setCell(3, 10 + i, cell(top[static_cast<std::size_t>(i)], 0x1E));
    video.setCell(4, 10 + i, cell(text[static_cast<std::size_t>(i)], 0x1E));
    video.setCell(5, 10 + i, cell(bottom[static_cast<std::size_t>(i)], 0x1E));
  }
  const std::string out = renderer.frame(video, {});
  for (char ch : out) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
  vt.write(out);
  EXPECT_EQ(vt.rowText(3).substr(9, 12), "\u250C\u2500\u2500\u2510");
  EXPECT_EQ(vt.rowText(4).substr(9, 4), "Cafe");
  EXPECT_EQ(vt.rowText(5).substr(9, 12), "\u2514\u2500\u2500\u2518");
  EXPECT_EQ(vt.cell(4, 10).bgIndex(), 1);
}

}  // namespace
}  // namespace terminal
