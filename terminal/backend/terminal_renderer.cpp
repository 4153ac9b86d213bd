#include "terminal_renderer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "terminal_charset.h"

namespace terminal {

namespace {

constexpr std::string_view csi = "\x1B[";

std::string number(int n) { return std::to_string(n); }

// "CSI n X", leaving out n where it is the default 1.
std::string csiCount(int n, char final) {
  return std::string(csi) + (n == 1 ? "" : number(n)) + final;
}

TerminalCapabilities xtermWith(ColourDepth depth) {
  TerminalCapabilities caps;
  caps.colours = depth;
  return caps;
}

}  // namespace

TerminalRenderer::TerminalRenderer(Sink sink, const TerminalCapabilities& caps, const GlyphEncoder& glyphs,
                                   TerminalSize size)
    : sink_(std::move(sink)), caps_(caps), glyphs_(glyphs), size_(size) {}

TerminalRenderer::TerminalRenderer(Sink sink, ColourDepth depth, TerminalSize size)
    : TerminalRenderer(std::move(sink), xtermWith(depth), GlyphEncoder(TerminalCharset("UTF-8"), LineDrawing{}),
                       size) {}

void TerminalRenderer::show(const devices::VideoMemory& video, const devices::CursorState& cursor, int) {
  std::string out = frame(video, cursor);
  if (!out.empty()) sink_(out);
}

void TerminalRenderer::resize(TerminalSize size) {
  size_ = size;
  invalidate();
}

void TerminalRenderer::putCell(std::string& out, std::uint8_t ch) { glyphs_.append(out, ch, drawingLines_); }

void TerminalRenderer::moveTo(std::string& out, const devices::VideoMemory& video, int row, int col) {
  if (row_ == row && col_ == col) return;
  std::string best = caps_.moveTo(row, col);
  if (caps_.ansiCursor && row == 1 && col == 1) best = std::string(csi) + 'H';
  bool bestDrawing = drawingLines_;
  auto consider = [&](std::string candidate, bool drawing) {
    if (candidate.size() < best.size()) {
      best = std::move(candidate);
      bestDrawing = drawing;
    }
  };
  if (row_ == row) {
    if (col == 1) consider("\r", drawingLines_);
    if (caps_.ansiCursor) {
      consider(csiCount(col, 'G'), drawingLines_);
      if (col > col_) consider(csiCount(col - col_, 'C'), drawingLines_);
      if (col < col_) consider(csiCount(col_ - col, 'D'), drawingLines_);
    }
    // Writing the unchanged cells in between again is often shorter; only
    // cells the terminal shows as ours, in the colours in force.
    if (col > col_ && col - col_ <= 4) {
      std::string again;
      bool drawing = drawingLines_;
      bool same = true;
      for (int c = col_; c < col && same; ++c) {
        const std::size_t i = indexOf(row, c);
        same = onScreen_.test(i) && pen_ == shown_[i].attr && shown_[i] == video.cell(row, c);
        if (same) glyphs_.append(again, shown_[i].ch, drawing);
      }
      if (same) consider(std::move(again), drawing);
    }
  } else if (row_ != 0 && col_ == col && row == row_ + 1) {
    consider("\n", drawingLines_);
  }
  out += best;
  drawingLines_ = bestDrawing;
  row_ = row;
  col_ = col;
}

void TerminalRenderer::setPen(std::string& out, std::uint8_t attr) {
  if (pen_ == attr || caps_.colours == ColourDepth::none) return;
  std::string params;
  auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
  const int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  const bool blink = attr & 0x80;
  if (!pen_) {
    add("0");
    add(sgrColour(fore, false, caps_.colours));
    add(sgrColour(back, true, caps_.colours));
    if (blink) add("5");
  } else {
    if ((*pen_ & 0x0F) != fore) add(sgrColour(fore, false, caps_.colours));
    if (((*pen_ >> 4) & 0x07) != back) add(sgrColour(back, true, caps_.colours));
    if (((*pen_ & 0x80) != 0) != blink) add(blink ? "5" : "25");
  }
  out += std::string(csi) + params + 'm';
  pen_ = attr;
}

void TerminalRenderer::setCursorLook(std::string& out, const devices::VideoMemory& video,
                                     const devices::CursorState& cursor) {
  setCursorColour(out, video.cell(cursor.row, cursor.col).attr & 0x0F);
  if (!caps_.cursorStyles) return;
  // Scan lines 6-7 of the 8-line cell are the underline; anything else is
  // shown as a block. Both blink, as the hardware cursor does.
  bool underline = cursor.startLine >= 6 && cursor.stopLine == 7;
  if (underline_ != underline) {
    out += std::string(csi) + (underline ? "3" : "1") + " q";
    underline_ = underline;
  }
}

// The VGA draws its cursor in the text colour of the cell it is on, so it
// shows on every field; OSC 12 says that colour to the terminal, whose own
// cursor colour may vanish on a field (black on blue).
void TerminalRenderer::setCursorColour(std::string& out, int colour) {
  if (!caps_.cursorColour || cursorColour_ == colour) return;
  const Rgb rgb = vgaColour(colour);
  char spec[8];
  std::snprintf(spec, sizeof spec, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
  out += "\x1B]12;" + std::string(spec) + "\x07";
  cursorColour_ = colour;
}

std::string TerminalRenderer::frame(const devices::VideoMemory& video, const devices::CursorState& cursor) {
  std::string out;
  // Without a way to clear, a repaint writes every cell, blanks included.
  const bool everyCell = picture_ == Picture::lost && caps_.clearScreen.empty();
  if (picture_ == Picture::lost) {
    out += caps_.resetAttributes + caps_.clearScreen;
    onScreen_.reset();
  }
  if (picture_ != Picture::valid) {
    pen_.reset();
    row_ = col_ = 0;
    cursorVisible_.reset();
    underline_.reset();
    cursorColour_.reset();
  }
  // A cursor outside a small terminal is hidden, not left where drawing ended.
  const bool cursorShown = cursor.visible && cursor.row <= size_.rows && cursor.col <= size_.cols;
  if (!cursorShown && cursorVisible_ != false) {
    out += caps_.hideCursor;
    cursorVisible_ = false;
  }
  for (int row = 1; row <= devices::screenRows; ++row) {
    for (int col = 1; col <= devices::screenCols; ++col) {
      if (!video.written(row, col) && !everyCell) continue;  // it keeps what the terminal shows
      const devices::Cell cell = video.cell(row, col);
      const std::size_t i = indexOf(row, col);
      if (onScreen_.test(i) && shown_[i] == cell) continue;
      shown_[i] = cell;
      known_.set(i);
      if (row > size_.rows || col > size_.cols) continue;  // clipped, but kept for a repaint
      moveTo(out, video, row, col);
      setPen(out, cell.attr);
      putCell(out, cell.ch);
      onScreen_.set(i);
      // In the last column the terminal's cursor stays put or waits to wrap,
      // depending on the terminal: better not to know.
      col_ = col == size_.cols ? 0 : col + 1;
    }
  }
  glyphs_.endLines(out, drawingLines_);
  picture_ = Picture::valid;
  lastCursor_ = cursor;
  if (cursorShown) {
    setCursorLook(out, video, cursor);
    moveTo(out, video, cursor.row, cursor.col);
    glyphs_.endLines(out, drawingLines_);
    if (cursorVisible_ != true) {
      out += caps_.showCursor;
      cursorVisible_ = true;
    }
  }
  return out;
}

std::string TerminalRenderer::repaint() {
  devices::VideoMemory video;
  for (int row = 1; row <= devices::screenRows; ++row)
    for (int col = 1; col <= devices::screenCols; ++col)
      if (known_.test(indexOf(row, col))) video.setCell(row, col, shown_[indexOf(row, col)]);
  invalidate();
  return frame(video, lastCursor_);
}

std::string TerminalRenderer::handOverBytes(std::uint8_t currentAttribute) {
  std::string out;
  glyphs_.endLines(out, drawingLines_);
  pen_.reset();
  setPen(out, currentAttribute);
  if (lastCursor_.row <= size_.rows && lastCursor_.col <= size_.cols)
    out += caps_.moveTo(lastCursor_.row, lastCursor_.col);
  out += caps_.wrapOn;  // a program writing text expects lines to wrap
  out += caps_.showCursor;
  if (caps_.cursorStyles) out += caps_.defaultCursorStyle;
  if (cursorColour_) out += caps_.defaultCursorColour;
  row_ = col_ = 0;
  cursorVisible_.reset();
  underline_.reset();
  cursorColour_.reset();
  return out;
}

}  // namespace terminal
