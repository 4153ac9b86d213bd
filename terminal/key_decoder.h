#pragma once
// Turns the bytes a terminal sends for key presses into PC keys: one code
// page 437 character, or NUL and the BIOS scan code of an extended key.
// Knows the sequences of xterm, the Linux console, rxvt, st, screen/tmux and
// the kitty keyboard protocol (kitty_keyboard.h). Pure: bytes in, keys out; the
// caller owns time and calls timeout() when an incomplete sequence got no
// continuation in time, which is how a lone Esc is told apart from the start
// of a sequence.
//
// Text (a character typed or pasted, in UTF-8 or the terminal's character
// set, or the text a kitty key event carries) never becomes a control key:
// a character whose code page 437 code is a control code (1-31, 127: Enter,
// Esc, Backspace among them) or that has no code page 437 form at all comes
// out as the extended key refusedTextScanCode, which no PC key sends and
// which a program therefore refuses as a key it does not know.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csi_params.h"
#include "devices.h"

namespace terminal {

class TerminalCharset;

class KeyDecoder {
 public:
  // Typed text in this character set; UTF-8 until told otherwise.
  void decodeIn(const TerminalCharset& charset);
  void feed(std::string_view bytes);
  // The oldest decoded key not yet taken.
  std::optional<devices::Key> next();
  // Bytes that may be the start of a longer sequence are held back.
  bool waitingForMore() const { return !pending_.empty(); }
  // Nothing more came: what is held back is taken as the keys it spells.
  void timeout();
  // Caps Lock and Num Lock as shift_flag bits, from the lock state the kitty
  // protocol reports with every key (a lock key's own press reports the
  // state from before it, which the press then turns); nullopt until such a
  // report came.
  std::optional<std::uint8_t> kittyLocks() const { return kittyLocks_; }

 private:
  enum class Step { done, needMore };
  void decode(bool flushing);
  Step decodeAt(std::size_t& at, bool flushing);
  Step decodeEscape(std::size_t& at, bool flushing);
  Step decodeCsi(std::size_t& at, std::size_t start);
  Step decodeLinuxFunctionKey(std::size_t& at, std::size_t start);
  Step decodeSs3(std::size_t& at, std::size_t start);
  Step decodeKittyReply(std::size_t& at, std::size_t start);
  Step decodeUtf8(std::size_t& at, bool flushing);
  Step decodeEightBit(std::size_t& at);
  // The key of a complete "CSI params final" sequence.
  void csiKey(char final, std::string_view params);
  void kittyKey(const CsiParams& params);
  void emit(devices::Key key) { keys_.push_back(std::move(key)); }
  void emitAll(std::vector<devices::Key> keys);
  void emitChar(std::uint8_t ch) { emit(devices::Key(1, static_cast<char>(ch))); }
  void emitControl(std::uint8_t byte);
  void emitAltChar(std::uint8_t ch);

  std::string pending_;
  bool inNoise_ = false;  // inside an over-long sequence, dropped up to its final byte
  std::deque<devices::Key> keys_;
  std::optional<std::uint8_t> kittyLocks_;
  bool utf8_ = true;
  std::array<char32_t, 128> highBytes_{};  // not UTF-8: the characters of bytes 0x80-0xFF, 0 where none
};

}  // namespace terminal
