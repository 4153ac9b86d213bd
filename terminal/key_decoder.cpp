#include "key_decoder.h"

#include <vector>

#include "cp437.h"
#include "pc_keys.h"
#include "pc_scan_codes.h"
#include "terminal_charset.h"

namespace terminal {

namespace {

namespace scan_code = devices::scan_code;

constexpr std::size_t longestSequence = 64;  // beyond this it is not a key
constexpr unsigned heldModifiers = modifier::shift | modifier::alt | modifier::ctrl;

// CSI parameters: fields split at ';', sub-parameters at ':'; -1 where empty.
using Params = std::vector<std::vector<long>>;

Params parseParams(std::string_view text) {
  Params fields(1, std::vector<long>{-1});
  for (char c : text) {
    if (c == ';') {
      fields.push_back({-1});
    } else if (c == ':') {
      fields.back().push_back(-1);
    } else {
      long& value = fields.back().back();
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0x10FFFF) value = 0x10FFFF;  // keeps absurd input harmless
    }
  }
  return fields;
}

long param(const Params& p, std::size_t field, std::size_t sub = 0, long otherwise = -1) {
  if (field >= p.size() || sub >= p[field].size() || p[field][sub] < 0) return otherwise;
  return p[field][sub];
}

// The modifier bits of an xterm/kitty modifier parameter (1 + bits).
unsigned modifierBits(const Params& p, std::size_t field) {
  long value = param(p, field, 0, 1);
  return value >= 1 ? static_cast<unsigned>(value - 1) : 0;
}

std::uint8_t locksOf(unsigned bits) {
  return static_cast<std::uint8_t>(((bits & modifier::capsLock) ? devices::shift_flag::capsLock : 0) |
                                   ((bits & modifier::numLock) ? devices::shift_flag::numLock : 0));
}

// The keys of "CSI n ~" (xterm, Linux console, rxvt, screen).
std::optional<NamedKey> tildeKey(long n, unsigned& bits) {
  switch (n) {
    case 1: case 7: return NamedKey::home;
    case 2: return NamedKey::insert;
    case 3: return NamedKey::del;
    case 4: case 8: return NamedKey::end;
    case 5: return NamedKey::pageUp;
    case 6: return NamedKey::pageDown;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<NamedKey>(static_cast<long>(NamedKey::f1) + n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<NamedKey>(static_cast<long>(NamedKey::f6) + n - 17);
    case 23: return NamedKey::f11;
    case 24: return NamedKey::f12;
    default: break;
  }
  // rxvt and the Linux console send Shift-F3 to Shift-F10 as these.
  constexpr long shiftedF3to10[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (long i = 0; i < 8; ++i)
    if (shiftedF3to10[i] == n) {
      bits |= modifier::shift;
      return static_cast<NamedKey>(static_cast<long>(NamedKey::f3) + i);
    }
  return std::nullopt;
}

// The keys of "CSI x" and "SS3 x" with a letter final.
std::optional<NamedKey> letterKey(char final) {
  switch (final) {
    case 'A': return NamedKey::up;
    case 'B': return NamedKey::down;
    case 'C': return NamedKey::right;
    case 'D': return NamedKey::left;
    case 'H': return NamedKey::home;
    case 'F': return NamedKey::end;
    case 'P': return NamedKey::f1;
    case 'Q': return NamedKey::f2;
    case 'R': return NamedKey::f3;
    case 'S': return NamedKey::f4;
    default: return std::nullopt;
  }
}

// The keypad in application mode ("SS3 p" is 0 ... "SS3 y" is 9).
std::optional<char> keypadChar(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return '\r';
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
  }
}

// Kitty's private-use codes of the keypad and the modifier and lock keys.
constexpr long kittyFirstFunctional = 57344, kittyLastFunctional = 63743;
constexpr long kittyKeypad0 = 57399, kittyKeypadDecimal = 57409, kittyKeypadEnter = 57414;
constexpr long kittyKeypadSeparator = 57416;
constexpr long kittyKeypadLeft = 57417, kittyKeypadDelete = 57426;
constexpr long kittyCapsLock = 57358, kittyNumLock = 57360;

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

KeyDecoder::Step KeyDecoder::decodeEscape(std::size_t& at, bool flushing) {
  if (at + 1 == pending_.size()) {
    if (!flushing) return Step::needMore;
    emitChar(27);
    ++at;
    return Step::done;
  }
  auto next = static_cast<std::uint8_t>(pending_[at + 1]);
  if (next == '[' || next == 'O') {
    std::size_t start = at + 2;
    Step step = next == '[' ? decodeCsi(at, start) : decodeSs3(at, start);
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

KeyDecoder::Step KeyDecoder::decodeCsi(std::size_t& at, std::size_t start) {
  const std::size_t size = pending_.size();
  // The Linux console's F1-F5: "ESC [ [ A" to "ESC [ [ E".
  if (start < size && pending_[start] == '[') {
    if (start + 1 == size) return Step::needMore;
    char final = pending_[start + 1];
    if (final >= 'A' && final <= 'E')
      emit(devices::extendedKey(scanCode(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (final - 'A')), 0)));
    at = start + 2;
    return Step::done;
  }
  std::size_t i = start;
  char leader = 0;
  if (i < size && pending_[i] >= '<' && pending_[i] <= '?') leader = pending_[i++];
  std::size_t paramsStart = i;
  while (i < size && ((pending_[i] >= '0' && pending_[i] <= '9') || pending_[i] == ';' || pending_[i] == ':')) ++i;
  std::string_view params(pending_.data() + paramsStart, i - paramsStart);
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
  char final = pending_[i];
  if (final < 0x40 || final > 0x7E) {
    if (final != '$') {
      emitChar(27);
      ++at;
      return Step::done;
    }
  }
  at = i + 1;
  if (leader != 0) return Step::done;  // a terminal's reply to a query, not a key
  const Params p = parseParams(params);
  if (final == 'u') {
    kittyKey(p);
    return Step::done;
  }
  unsigned bits = modifierBits(p, 1);
  if (kittyLocks_) kittyLocks_ = locksOf(bits);  // kitty leaves out a modifier field of 1
  std::optional<NamedKey> key;
  switch (final) {
    case '~':
      if (param(p, 0) == 27) {  // xterm's modifyOtherKeys: CSI 27 ; mods ; code ~
        keyEvent(param(p, 2, 0, 0), -1, bits, {});
        return Step::done;
      }
      key = tildeKey(param(p, 0, 0, 0), bits);
      break;
    case '$': key = tildeKey(param(p, 0, 0, 0), bits); bits |= modifier::shift; break;
    case '^': key = tildeKey(param(p, 0, 0, 0), bits); bits |= modifier::ctrl; break;
    case '@': key = tildeKey(param(p, 0, 0, 0), bits); bits |= modifier::ctrl | modifier::shift; break;
    case 'Z': emit(devices::extendedKey(scan_code::shiftTab)); return Step::done;
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Shift with an arrow
      key = letterKey(static_cast<char>(final - 'a' + 'A'));
      bits |= modifier::shift;
      break;
    default: key = letterKey(final); break;
  }
  if (key) emit(devices::extendedKey(scanCode(*key, bits)));
  return Step::done;
}

KeyDecoder::Step KeyDecoder::decodeSs3(std::size_t& at, std::size_t start) {
  std::size_t i = start;
  while (i < pending_.size() && ((pending_[i] >= '0' && pending_[i] <= '9') || pending_[i] == ';')) ++i;
  if (i == pending_.size()) return Step::needMore;
  const Params p = parseParams(std::string_view(pending_.data() + start, i - start));
  char final = pending_[i];
  at = i + 1;
  // Old xterms put the modifier first ("SS3 5 P"), newer ones second.
  unsigned bits = modifierBits(p, p.size() > 1 ? 1 : 0);
  if (auto key = letterKey(final)) {
    emit(devices::extendedKey(scanCode(*key, bits)));
  } else if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl with an arrow
    emit(devices::extendedKey(scanCode(*letterKey(static_cast<char>(final - 'a' + 'A')), modifier::ctrl)));
  } else if (auto ch = keypadChar(final)) {
    emitChar(static_cast<std::uint8_t>(*ch));
  }
  return Step::done;
}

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
  emitTextChar(ch);
  return Step::done;
}

KeyDecoder::Step KeyDecoder::decodeEightBit(std::size_t& at) {
  const auto byte = static_cast<std::uint8_t>(pending_[at++]);
  emitTextChar(highBytes_[byte - 0x80u]);  // 0, no character, is refused too
  return Step::done;
}

void KeyDecoder::emitTextChar(char32_t ch) {
  std::optional<std::uint8_t> code = ch != 0 ? unicodeToCp437(ch) : std::nullopt;
  if (code && *code >= 0x20 && *code != 0x7F)
    emitChar(*code);
  else
    emit(devices::extendedKey(refusedTextScanCode));
}

void KeyDecoder::kittyKey(const Params& p) {
  unsigned bits = modifierBits(p, 1);
  kittyLocks_ = locksOf(bits);
  if (param(p, 1, 1, 1) == 3) return;  // a release
  // The press of a lock key reports the lock's state from before it.
  const long code = param(p, 0, 0, 0);
  if (code == kittyCapsLock) *kittyLocks_ ^= devices::shift_flag::capsLock;
  if (code == kittyNumLock) *kittyLocks_ ^= devices::shift_flag::numLock;
  std::vector<char32_t> text;
  if (p.size() > 2)
    for (long cp : p[2])
      if (cp > 0) text.push_back(static_cast<char32_t>(cp));
  keyEvent(param(p, 0, 0, 0), param(p, 0, 1), bits, text);
}

void KeyDecoder::emitText(const std::vector<char32_t>& text) {
  for (char32_t ch : text) emitTextChar(ch);
}

void KeyDecoder::keyEvent(long code, long shifted, unsigned bits, const std::vector<char32_t>& text) {
  const unsigned held = bits & heldModifiers;
  switch (code) {
    case 27: emitChar(27); return;
    case 13: case kittyKeypadEnter:
      if (held & modifier::alt) emit(devices::extendedKey(scan_code::altEnter));
      else emitChar(held & modifier::ctrl ? '\n' : '\r');
      return;
    case 9:
      if (held & modifier::shift) emit(devices::extendedKey(scan_code::shiftTab));
      else if (held & modifier::alt) emit(devices::extendedKey(scan_code::altTab));
      else if (held & modifier::ctrl) emit(devices::extendedKey(scan_code::ctrlTab));
      else emitChar('\t');
      return;
    case 127: case 8:
      if (held & modifier::alt) emit(devices::extendedKey(scan_code::altBackspace));
      else emitChar(held & modifier::ctrl ? 0x7F : '\b');
      return;
    default: break;
  }
  if (code >= kittyFirstFunctional && code <= kittyLastFunctional) {
    if (!text.empty()) return emitText(text);
    constexpr NamedKey keypadNavigation[] = {
        NamedKey::insert, NamedKey::end, NamedKey::down, NamedKey::pageDown, NamedKey::left,
        NamedKey::left /* 5: none */, NamedKey::right, NamedKey::home, NamedKey::up, NamedKey::pageUp};
    constexpr NamedKey keypadKeys[] = {
        NamedKey::left, NamedKey::right, NamedKey::up, NamedKey::down, NamedKey::pageUp,
        NamedKey::pageDown, NamedKey::home, NamedKey::end, NamedKey::insert, NamedKey::del};
    constexpr char keypadOperators[] = "./*-+\r=,";
    if (code >= kittyKeypad0 && code < kittyKeypadDecimal) {
      if (code - kittyKeypad0 != 5) emit(devices::extendedKey(scanCode(keypadNavigation[code - kittyKeypad0], held)));
    } else if (code == kittyKeypadDecimal) {
      emit(devices::extendedKey(scanCode(NamedKey::del, held)));
    } else if (code > kittyKeypadDecimal && code <= kittyKeypadSeparator) {
      emitChar(static_cast<std::uint8_t>(keypadOperators[code - kittyKeypadDecimal]));
    } else if (code >= kittyKeypadLeft && code <= kittyKeypadDelete) {
      emit(devices::extendedKey(scanCode(keypadKeys[code - kittyKeypadLeft], held)));
    }
    return;  // modifier, lock, media and F13+ keys give nothing
  }
  if (code < 0x20) return;
  if (held & modifier::alt) {
    if (code < 0x80) {
      if (auto scan = altScanCode(static_cast<char>(code))) return emit(devices::extendedKey(*scan));
    }
    return;
  }
  if (held & modifier::ctrl) {
    char32_t c = static_cast<char32_t>(code);
    if (c >= 'a' && c <= 'z') return emitChar(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c >= '[' && c <= '_') return emitChar(static_cast<std::uint8_t>(c - '@'));
    if (c == ' ' || c == '@' || c == '2') return emit(devices::extendedKey(scan_code::ctrlAt));
    return;
  }
  if (!text.empty()) return emitText(text);
  auto ch = static_cast<char32_t>(code);
  if ((held & modifier::shift) && shifted > 0) {
    ch = static_cast<char32_t>(shifted);
  } else if (ch >= 'a' && ch <= 'z' && ((held & modifier::shift) != 0) != ((bits & modifier::capsLock) != 0)) {
    ch = ch - 'a' + 'A';
  }
  emitText({ch});
}

}  // namespace terminal
