#pragma once
// Shows video memory page 0 and the cursor on a terminal. It remembers the
// frame it last wrote, where it left the terminal's cursor and which colours
// are in force, and writes only the cells that changed with the shortest
// sequences: no cursor move where the cursor already is, only the colour
// attributes that differ. A terminal smaller than 80x25 shows the top left
// part of the screen.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devices.h"
#include "tty.h"
#include "vga_palette.h"

namespace terminal {

class TerminalRenderer : public console::Display {
 public:
  using Sink = std::function<void(std::string_view)>;
  TerminalRenderer(Sink sink, ColourDepth depth, TerminalSize size);

  void show(const console::VideoMemory& video, const console::CursorState& cursor, int border) override;
  // Leaves the colours of that attribute in force and the terminal's cursor
  // where the console's is, with line wrap on, for a program writing text.
  void handOver(std::uint8_t currentAttribute) override { sink_(handOverBytes(currentAttribute)); }
  std::string handOverBytes(std::uint8_t currentAttribute);
  void takeBack() override { invalidate(); }

  // The bytes that bring the terminal from the last frame to this one.
  std::string frame(const console::VideoMemory& video, const console::CursorState& cursor);
  // The terminal's size changed, or something else drew on it: redraw all.
  void resize(TerminalSize size);
  void invalidate() { valid_ = false; }
  // The whole last frame again, e.g. after a resize.
  std::string repaint();

 private:
  void moveTo(std::string& out, const console::VideoMemory& video, int row, int col);
  void setPen(std::string& out, std::uint8_t attr);
  void setCursorLook(std::string& out, const console::CursorState& cursor);

  Sink sink_;
  ColourDepth depth_;
  TerminalSize size_;
  std::array<console::Cell, console::screenRows * console::screenCols> shown_{};
  bool valid_ = false;
  std::optional<std::uint8_t> pen_;  // the attribute whose colours are in force
  int row_ = 0, col_ = 0;            // the terminal's cursor; 0 when not known
  std::optional<bool> cursorVisible_;
  std::optional<bool> underline_;
  console::CursorState lastCursor_;
};

}  // namespace terminal
