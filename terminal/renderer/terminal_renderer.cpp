/*
 * Builds the escape sequences that turn the terminal's present picture into the wanted one.
 * frame() compares video memory with shown_, and for each changed cell moves the cursor, sets the
 * pen and writes the character, updating the remembered state as it goes. That state must match
 * what the terminal really holds, so the returned bytes have to be written, in order. Once
 * something else has drawn there, invalidate() makes the next frame start from a cleared screen.
 */
#include "terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "cp437.h"

namespace terminal {

namespace {

constexpr std::string_view csi = "\x1B[";

std::string number(int n) { return std::to_string(n); }

// "CSI n X", leaving out n where it is the default 1.
std::string csiCount(int n, char final) {
  // The strings here end up compared by length, so a dropped "1" counts: one step right is 3
  // bytes, two steps are 4.
  return std::string(csi) + (n == 1 ? "" : number(n)) + final;
}

}  // namespace

TerminalRenderer::TerminalRenderer(Sink sink, ColourDepth depth, TerminalSize size)
    : sink_(std::move(sink)), depth_(depth), size_(size) {}

void TerminalRenderer::show(const console::VideoMemory& video, const console::CursorState& cursor, int) {
  std::string out = frame(video, cursor);
  if (!out.empty()) sink_(out);
}

void TerminalRenderer::resize(TerminalSize size) {
  size_ = size;
  invalidate();
}

// Starts from the absolute move and keeps a candidate only if it is strictly shorter. From column
// 10 to 12 on row 5, the absolute form takes 7 bytes, CHA 5 and CUF 4, while writing two ASCII
// cells again takes 2.
void TerminalRenderer::moveTo(std::string& out, const console::VideoMemory& video, int row, int col) {
  if (row_ == row && col_ == col) return;
  std::string best = std::string(csi) + (row == 1 && col == 1 ? "" : number(row) + (col == 1 ? "" : ';' + number(col))) + 'H';
  auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row_ == row) {
    consider(col == 1 ? "\r" : csiCount(col, 'G'));
    if (col > col_) consider(csiCount(col - col_, 'C'));
    if (col < col_) consider(csiCount(col_ - col, 'D'));
    // Writing the unchanged cells in between again is often shorter.
    if (col > col_ && col - col_ <= 4) {
      std::string again;
      bool samePen = true;
      for (int c = col_; c < col && samePen; ++c) {
        console::Cell cell = video.cell(row, c);
        // Cells written again take on the pen in force, so one with another attribute would change
        // colour and rules this way out.
        samePen = pen_ == cell.attr;
        appendUtf8(again, cp437ToUnicode(cell.ch));
      }
      if (samePen) consider(std::move(again));
    }
  } else if (row_ != 0 && col_ == col && row == row_ + 1) {
    // Relies on a line feed going straight down, without a carriage return added on output.
    consider("\n");
  }
  out += best;
  row_ = row;
  col_ = col;
}

void TerminalRenderer::setPen(std::string& out, std::uint8_t attr) {
  if (pen_ == attr) return;
  std::string params;
  auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
  const int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  const bool blink = attr & 0x80;
  // With the pen unknown, everything is reset first and both colours are stated, so blink needs
  // mentioning only when it is on.
  if (!pen_) {
    add("0");
    add(sgrColour(fore, false, depth_));
    add(sgrColour(back, true, depth_));
    if (blink) add("5");
  } else {
    // The three parts cover all 8 bits, so differing attributes add at least one parameter; an
    // empty list would mean a full reset. From 0x1F to 0x9F only blink differs, and "5" alone is
    // sent.
    if ((*pen_ & 0x0F) != fore) add(sgrColour(fore, false, depth_));
    if (((*pen_ >> 4) & 0x07) != back) add(sgrColour(back, true, depth_));
    if (((*pen_ & 0x80) != 0) != blink) add(blink ? "5" : "25");
  }
  out += std::string(csi) + params + 'm';
  pen_ = attr;
}

void TerminalRenderer::setCursorLook(std::string& out, const console::CursorState& cursor) {
  // Scan lines 6-7 of the 8-line cell are the underline; anything else is
  // shown as a block. Both blink, as the hardware cursor does.
  bool underline = cursor.startLine >= 6 && cursor.stopLine == 7;
  // An empty underline_ differs from both values, so the shape is sent the first time after an
  // invalidation.
  if (underline_ != underline) {
    out += std::string(csi) + (underline ? "3" : "1") + " q";
    underline_ = underline;
  }
}

std::string TerminalRenderer::frame(const console::VideoMemory& video, const console::CursorState& cursor) {
  std::string out;
  // Colours are reset before the erase because many terminals clear with the current background.
  if (!valid_) {
    out += std::string(csi) + "0m" + std::string(csi) + "2J";
    pen_.reset();
    row_ = col_ = 0;
    cursorVisible_.reset();
    underline_.reset();
  }
  // A cursor outside a small terminal is hidden, not left where drawing ended.
  const bool cursorShown = cursor.visible && cursor.row <= size_.rows && cursor.col <= size_.cols;
  // Comparing the optional with false also holds when the visibility is unknown, so hiding is then
  // sent too. It goes out ahead of the cells, so the cursor is not seen running along with the
  // drawing.
  if (!cursorShown && cursorVisible_ != false) {
    out += std::string(csi) + "?25l";
    cursorVisible_ = false;
  }
  for (int row = 1; row <= console::screenRows; ++row) {
    for (int col = 1; col <= console::screenCols; ++col) {
      console::Cell cell = video.cell(row, col);
      console::Cell& shown = shown_[static_cast<std::size_t>((row - 1) * console::screenCols + (col - 1))];
      // While valid_ is false, shown_ does not describe the terminal, so equal cells are written
      // as well.
      if (valid_ && shown == cell) continue;
      if (row > size_.rows || col > size_.cols) {  // clipped, but kept for a repaint
        shown = cell;
        continue;
      }
      moveTo(out, video, row, col);
      setPen(out, cell.attr);
      appendUtf8(out, cp437ToUnicode(cell.ch));
      shown = cell;
      // In the last column the terminal's cursor stays put or waits to wrap,
      // depending on the terminal: better not to know.
      col_ = col == size_.cols ? 0 : col + 1;
    }
  }
  valid_ = true;
  // Kept even when the cursor is hidden or clipped, since repaint() and handOverBytes() place it
  // from here.
  lastCursor_ = cursor;
  if (cursorShown) {
    setCursorLook(out, cursor);
    moveTo(out, video, cursor.row, cursor.col);
    if (cursorVisible_ != true) {
      out += std::string(csi) + "?25h";
      cursorVisible_ = true;
    }
  }
  return out;
}

std::string TerminalRenderer::repaint() {
  // A separate copy is needed because frame() reads its source while writing to shown_.
  console::VideoMemory video;
  for (int row = 1; row <= console::screenRows; ++row)
    for (int col = 1; col <= console::screenCols; ++col)
      video.setCell(row, col, shown_[static_cast<std::size_t>((row - 1) * console::screenCols + (col - 1))]);
  invalidate();
  return frame(video, lastCursor_);
}

std::string TerminalRenderer::handOverBytes(std::uint8_t currentAttribute) {
  std::string out;
  // Forgetting the pen forces setPen to send the complete attribute, even if it is already in
  // force.
  pen_.reset();
  setPen(out, currentAttribute);
  if (lastCursor_.row <= size_.rows && lastCursor_.col <= size_.cols)
    out += std::string(csi) + number(lastCursor_.row) + ';' + number(lastCursor_.col) + 'H';
  out += std::string(csi) + "?7h";  // a program writing text expects lines to wrap
  // Only the position is forgotten here; shown_ still counts as valid, so takeBack() must come
  // before the next frame.
  row_ = col_ = 0;
  return out;
}

}  // namespace terminal
