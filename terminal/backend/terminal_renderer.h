#pragma once
// Shows video memory page 0 and the cursor on a terminal. It remembers the
// frame it last wrote, where it left the terminal's cursor and which colours
// are in force, and writes only the cells that changed with the shortest
// sequences: no cursor move where the cursor already is, only the colour
// attributes that differ. The sequences and the glyphs' bytes are those of
// the terminal (terminal_capabilities.h, glyph_encoder.h).
//
// It draws over what the terminal shows: a cell the program never wrote is
// never sent and keeps what was there, until a full repaint (a resize, the
// return from a stop or from a child program) clears the screen and paints
// such cells blank. A terminal smaller than 80x25 shows the top left part of
// the screen.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devices.h"
#include "glyph_encoder.h"
#include "terminal_capabilities.h"
#include "tty.h"
#include "vga_palette.h"

namespace terminal {

class TerminalRenderer : public devices::Display {
 public:
  using Sink = std::function<void(std::string_view)>;
  TerminalRenderer(Sink sink, const TerminalCapabilities& caps, const GlyphEncoder& glyphs, TerminalSize size);
  // An xterm in UTF-8 with the given colours.
  TerminalRenderer(Sink sink, ColourDepth depth, TerminalSize size);

  void show(const devices::VideoMemory& video, const devices::CursorState& cursor, int border) override;
  // Leaves the colours of that attribute in force and the terminal's cursor
  // where the console's is, shown in the terminal's own shape, with line
  // wrap on, for a program writing text.
  void handOver(std::uint8_t currentAttribute) override { sink_(handOverBytes(currentAttribute)); }
  std::string handOverBytes(std::uint8_t currentAttribute);
  void takeBack() override { invalidate(); }

  // The bytes that bring the terminal from the last frame to this one.
  std::string frame(const devices::VideoMemory& video, const devices::CursorState& cursor);
  // The terminal's size changed: the next frame repaints all.
  void resize(TerminalSize size);
  // Something else drew on the terminal: the next frame repaints all.
  void invalidate() { picture_ = Picture::lost; }
  // The whole last frame again, e.g. after a resize.
  std::string repaint();

 private:
  // fresh: nothing drawn yet, the terminal shows what it showed; valid: the
  // terminal shows the last frame; lost: it shows something else.
  enum class Picture { fresh, valid, lost };

  void moveTo(std::string& out, const devices::VideoMemory& video, int row, int col);
  void setPen(std::string& out, std::uint8_t attr);
  void setCursorLook(std::string& out, const devices::VideoMemory& video, const devices::CursorState& cursor);
  void setCursorColour(std::string& out, int colour);
  void putCell(std::string& out, std::uint8_t ch);
  static std::size_t indexOf(int row, int col) {
    return static_cast<std::size_t>((row - 1) * devices::screenCols + (col - 1));
  }

  Sink sink_;
  TerminalCapabilities caps_;
  GlyphEncoder glyphs_;
  TerminalSize size_;
  std::array<devices::Cell, devices::screenRows * devices::screenCols> shown_{};
  std::bitset<devices::screenRows * devices::screenCols> known_;     // shown_ holds a cell the program wrote
  std::bitset<devices::screenRows * devices::screenCols> onScreen_;  // and the terminal shows it
  Picture picture_ = Picture::fresh;
  std::optional<std::uint8_t> pen_;  // the attribute whose colours are in force
  int row_ = 0, col_ = 0;            // the terminal's cursor; 0 when not known
  bool drawingLines_ = false;        // the line-drawing set is in force
  std::optional<bool> cursorVisible_;
  std::optional<bool> underline_;
  std::optional<int> cursorColour_;  // the text colour the cursor was given
  devices::CursorState lastCursor_;
};

}  // namespace terminal
