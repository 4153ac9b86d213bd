#include "key_decoder.h"

#include <algorithm>
#include <vector>

#include "csi_params.h"
#include "key_sequences.h"
#include "kitty_keyboard.h"
#include "pc_keys.h"
#include "pc_scan_codes.h"
#include "terminal_charset.h"

// The sequences of each dialect, and the documents they follow, are in
// key_sequences.cpp; kitty's protocol in kitty_keyboard.cpp.

namespace terminal {

namespace {

namespace scan_code = devices::scan_code;

constexpr std::size_t longestSequence = 64;  // beyond this it is not a key
constexpr std::size_t longestReply = 256;     // nor a reply to a query

bool isParamByte(char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; }

}  // namespace

void KeyDecoder::decodeIn(const TerminalCharset& charset) {
  utf8_ = charset.utf8();
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    highBytes_[static_cast<std::size_t>(byte - 0x80)] = charset.decode(static_cast<std::uint8_t>(byte)).value_or(0);
}

void KeyDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  decode(false);
}

void KeyDecoder::timeout() {
  decode(true);
  inNoise_ = false;  // the terminal went quiet: whatever comes next is new
}

std::optional<devices::Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  devices::Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::decode(bool flushing) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    std::size_t before = at;
    if (decodeAt(at, flushing) == Step::needMore) {
      at = before;
      break;
    }
  }
  pending_.erase(0, at);
}

KeyDecoder::Step KeyDecoder::decodeAt(std::size_t& at, bool flushing) {
  auto byte = static_cast<std::uint8_t>(pending_[at]);
  if (inNoise_) {
    if (byte >= 0x20 && byte <= 0x3F) {  // more parameters and intermediates
      ++at;
      return Step::done;
    }
    inNoise_ = false;
    if (byte >= 0x40 && byte <= 0x7E) {  // its final byte
      ++at;
      return Step::done;
    }
  }
  if (byte == 0x1B) return decodeEscape(at, flushing);
  if (byte >= 0x80) return utf8_ ? decodeUtf8(at, flushing) : decodeEightBit(at);
  ++at;
  if (byte < 0x20 || byte == 0x7F)
    emitControl(byte);
  else
    emitChar(byte);
  return Step::done;
}

void KeyDecoder::emitControl(std::uint8_t byte) {
  // Enter sends CR in raw mode; LF is Ctrl-J (or Ctrl-Enter), code 10 on the PC.
  switch (byte) {
    case 0x7F: case '\b': emitChar('\b'); break;
    case 0: emit(devices::extendedKey(scan_code::ctrlAt)); break;
    default: emitChar(byte);
  }
}

void KeyDecoder::emitAltChar(std::uint8_t ch) {
  if (auto code = altScanCode(static_cast<char>(ch))) {
    emit(devices::extendedKey(*code));
  } else {
    emitChar(27);
    emitChar(ch);
  }
}

void KeyDecoder::emitAll(std::vector<devices::Key> keys) {
  for (devices::Key& key : keys) emit(std::move(key));
}

// Pre: pending_[at] is ESC.
KeyDecoder::Step KeyDecoder::decodeEscape(std::size_t& at, bool flushing) {
  if (at + 1 == pending_.size()) {
    if (!flushing) return Step::needMore;
    emitChar(27);
    ++at;
    return Step::done;
  }
  auto next = static_cast<std::uint8_t>(pending_[at + 1]);
  if (next == '[' || next == 'O' || next == '_') {
    std::size_t start = at + 2;
    Step step = next == '[' ? decodeCsi(at, start) : next == 'O' ? decodeSs3(at, start) : decodeKittyReply(at, start);
    if (step == Step::done || !flushing) return step;
    // Cut short: ESC and one character is Alt with it; anything longer is
    // taken as the plain keys it spells.
    if (start == pending_.size()) {
      emitAltChar(next);
      at += 2;
    } else {
      emitChar(27);
      ++at;
    }
    return Step::done;
  }
  // Alt sends ESC before the key's own byte (xterm's metaSendsEscape, the
  // Linux console, rxvt, screen and tmux).
  switch (next) {
    case 0x7F: case '\b': emit(devices::extendedKey(scan_code::altBackspace)); at += 2; return Step::done;
    case '\r': emit(devices::extendedKey(scan_code::altEnter)); at += 2; return Step::done;
    case '\t': emit(devices::extendedKey(scan_code::altTab)); at += 2; return Step::done;
    default: break;
  }
  if (next < 0x20 || next >= 0x80) {  // another Esc, a control, or a character after Esc
    emitChar(27);
    ++at;
    return Step::done;
  }
  emitAltChar(next);
  at += 2;
  return Step::done;
}

// Pre: "ESC [" has just been read; pending_[start] is the byte after it.
// ECMA-48's frame: a private leader ('<' to '?'), parameters, intermediates
// (0x20-0x2F), one final byte (0x40-0x7E).
KeyDecoder::Step KeyDecoder::decodeCsi(std::size_t& at, std::size_t start) {
  const std::size_t size = pending_.size();
  if (start < size && pending_[start] == '[') return decodeLinuxFunctionKey(at, start);
  std::size_t i = start;
  char leader = 0;
  if (i < size && pending_[i] >= '<' && pending_[i] <= '?') leader = pending_[i++];
  const std::size_t paramsStart = i;
  while (i < size && isParamByte(pending_[i])) ++i;
  const std::string_view params(pending_.data() + paramsStart, i - paramsStart);
  // rxvt ends its shifted keys with '$', which is otherwise an intermediate.
  while (i < size && pending_[i] >= 0x20 && pending_[i] <= 0x2F && !(pending_[i] == '$' && leader == 0)) ++i;
  // No key is this long: line noise, dropped to its final byte even when
  // the rest comes in later reads, so that input split anywhere decodes alike.
  if (i - at > longestSequence) {
    at = i;
    inNoise_ = true;
    return Step::done;
  }
  if (i == size) return Step::needMore;
  const char final = pending_[i];
  if ((final < 0x40 || final > 0x7E) && final != '$') {  // not a sequence: ESC is a key of its own
    emitChar(27);
    ++at;
    return Step::done;
  }
  at = i + 1;
  if (leader == 0) csiKey(final, params);  // else a terminal's reply to a query, not a key
  return Step::done;
}

// Pre: "ESC [ [" has just been read, pending_[start] is the second '['.
// The Linux console's F1-F5 are "ESC [ [ A" to "ESC [ [ E" (its default
// keymap; console_codes(4) lists the sequences the console takes).
KeyDecoder::Step KeyDecoder::decodeLinuxFunctionKey(std::size_t& at, std::size_t start) {
  if (start + 1 == pending_.size()) return Step::needMore;
  const char final = pending_[start + 1];
  if (final >= 'A' && final <= 'E')
    emit(devices::extendedKey(scanCode(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (final - 'A')), 0)));
  at = start + 2;
  return Step::done;
}

void KeyDecoder::csiKey(char final, std::string_view params) {
  const CsiParams p = parseCsiParams(params);
  if (final == 'u') return kittyKey(p);
  unsigned bits = modifierBits(p, 1);
  if (kittyLocks_) kittyLocks_ = locksOf(bits);  // kitty leaves out a modifier field of 1
  // xterm's modifyOtherKeys: "CSI 27 ; modifiers ; code ~".
  if (final == '~' && csiParam(p, 0) == 27) return emitAll(pcKeysOf(KeyPress{csiParam(p, 2, 0, 0), -1, bits, {}}));
  if (final == 'Z') return emit(devices::extendedKey(scan_code::shiftTab));  // Shift-Tab (xterm's "back tab")
  if (auto st = stEditingKey(final, p)) return emit(devices::extendedKey(*st));
  if (auto key = csiNamedKey(final, csiParam(p, 0, 0, 0), bits)) emit(devices::extendedKey(scanCode(*key, bits)));
}

// Pre: "ESC _" has just been read; pending_[start] is the byte after it.
// Kitty's graphics protocol answers a query with "ESC _ G ... ESC \", which
// may come after the program gave up waiting for it: no key. Alt-_ followed
// by G waits for its ST, and is taken as the keys it spells on the timeout.
KeyDecoder::Step KeyDecoder::decodeKittyReply(std::size_t& at, std::size_t start) {
  if (start == pending_.size()) return Step::needMore;
  if (pending_[start] != 'G') {
    emitAltChar('_');
    at = start;
    return Step::done;
  }
  // A reply ends within longestReply bytes, its ST included; one that does
  // not is no reply, however the bytes came in reads.
  const std::size_t window = std::min(pending_.size(), at + longestReply);
  const std::size_t end = std::string_view(pending_).substr(0, window).find("\x1B\\", start);
  if (end != std::string_view::npos) {
    at = end + 2;
    return Step::done;
  }
  if (pending_.size() < at + longestReply) return Step::needMore;
  emitChar(27);  // no reply is this long: the keys it spells
  ++at;
  return Step::done;
}

// Pre: "ESC O" has just been read; pending_[start] is the byte after it.
// SS3: xterm's application cursor keys and keypad, its F1-F4; rxvt's Ctrl
// with an arrow ("SS3 a" to "SS3 d").
KeyDecoder::Step KeyDecoder::decodeSs3(std::size_t& at, std::size_t start) {
  std::size_t i = start;
  while (i < pending_.size() && ((pending_[i] >= '0' && pending_[i] <= '9') || pending_[i] == ';')) ++i;
  if (i == pending_.size()) return Step::needMore;
  const CsiParams p = parseCsiParams(std::string_view(pending_.data() + start, i - start));
  char final = pending_[i];
  at = i + 1;
  // Old xterms put the modifier first ("SS3 5 P"), newer ones second.
  unsigned bits = modifierBits(p, p.size() > 1 ? 1 : 0);
  if (auto key = letterKey(final)) {
    emit(devices::extendedKey(scanCode(*key, bits)));
  } else if (final >= 'a' && final <= 'd') {
    emit(devices::extendedKey(scanCode(*letterKey(static_cast<char>(final - 'a' + 'A')), modifier::ctrl)));
  } else if (auto ch = keypadChar(final)) {
    emitChar(static_cast<std::uint8_t>(*ch));
  }
  return Step::done;
}

// Pre: pending_[at] is a byte of 0x80 or more and the terminal speaks UTF-8.
KeyDecoder::Step KeyDecoder::decodeUtf8(std::size_t& at, bool flushing) {
  auto lead = static_cast<std::uint8_t>(pending_[at]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  char32_t ch = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i == pending_.size()) {
      if (!flushing) return Step::needMore;
      length = 0;
      break;
    }
    auto byte = static_cast<std::uint8_t>(pending_[at + i]);
    if ((byte & 0xC0) != 0x80) {
      length = 0;
      break;
    }
    ch = (ch << 6) | (byte & 0x3Fu);
  }
  // An overlong form (E0 80 80 for NUL, E0 80 9B for Esc), a surrogate or a
  // code past U+10FFFF is no character either.
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (length != 0 && (ch < smallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))) length = 0;
  if (length == 0) {  // not UTF-8: the stray byte is dropped
    ++at;
    return Step::done;
  }
  at += length;
  emit(textKey(ch));
  return Step::done;
}

// Pre: pending_[at] is a byte of 0x80 or more in a one-byte character set.
KeyDecoder::Step KeyDecoder::decodeEightBit(std::size_t& at) {
  const auto byte = static_cast<std::uint8_t>(pending_[at++]);
  emit(textKey(highBytes_[byte - 0x80u]));  // 0, no character, is refused too
  return Step::done;
}

void KeyDecoder::kittyKey(const CsiParams& p) {
  std::uint8_t locks = 0;
  std::optional<KeyPress> press = kittyKeyPress(p, locks);
  kittyLocks_ = locks;
  if (press) emitAll(pcKeysOf(*press));
}

}  // namespace terminal
