#include "key_sequences.h"

// The documents the dialects follow:
//   xterm:          https://invisible-island.net/xterm/ctlseqs/ctlseqs.html
//                   ("PC-Style Function Keys", "VT220-Style Function Keys")
//   Linux console:  console_codes(4), and the kernel's default keymap
//                   (drivers/tty/vt/defkeymap.map)
//   rxvt, urxvt:    rxvt(7), "Key Codes"
//                   (http://pod.tst.eu/http://cvs.schmorp.de/rxvt-unicode/doc/rxvt.7.pod#Key_Codes)
//   st:             the key table of its config.def.h (https://git.suckless.org/st/file/config.def.h.html)
// screen and tmux send xterm's forms.

namespace terminal {

namespace {

// The keys of "CSI n ~": VT220-style keys of xterm, the Linux console,
// rxvt and screen.
std::optional<NamedKey> tildeKey(long n, unsigned& bits) {
  switch (n) {
    case 1: case 7: return NamedKey::home;  // 1: Linux console, screen; 7: rxvt
    case 2: return NamedKey::insert;
    case 3: return NamedKey::del;
    case 4: case 8: return NamedKey::end;  // 4: Linux console, screen; 8: rxvt
    case 5: return NamedKey::pageUp;
    case 6: return NamedKey::pageDown;
    case 11: case 12: case 13: case 14: case 15:  // rxvt's F1-F4; F5 everywhere
      return static_cast<NamedKey>(static_cast<long>(NamedKey::f1) + n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<NamedKey>(static_cast<long>(NamedKey::f6) + n - 17);
    case 23: return NamedKey::f11;
    case 24: return NamedKey::f12;
    default: break;
  }
  // rxvt and the Linux console send Shift-F3 to Shift-F10 as these (the
  // VT220's F13-F20).
  constexpr long shiftedF3to10[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (long i = 0; i < 8; ++i)
    if (shiftedF3to10[i] == n) {
      bits |= modifier::shift;
      return static_cast<NamedKey>(static_cast<long>(NamedKey::f3) + i);
    }
  return std::nullopt;
}

}  // namespace

// The keys of "CSI x" and "SS3 x" with a letter final (xterm's PC-style
// cursor and F1-F4 keys).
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

// The key of "CSI n final" for the finals that name a key by number or
// letter; the finals add rxvt's modifiers to `bits`. rxvt(7), "Key Codes":
// '$' is Shift, '^' Ctrl, '@' Ctrl-Shift, and "CSI a" to "CSI d" are the
// shifted arrows.
std::optional<NamedKey> csiNamedKey(char final, long n, unsigned& bits) {
  switch (final) {
    case '~': return tildeKey(n, bits);
    case '$': bits |= modifier::shift; return tildeKey(n, bits);
    case '^': bits |= modifier::ctrl; return tildeKey(n, bits);
    case '@': bits |= modifier::ctrl | modifier::shift; return tildeKey(n, bits);
    case 'a': case 'b': case 'c': case 'd':
      bits |= modifier::shift;
      return letterKey(static_cast<char>(final - 'a' + 'A'));
    default: return letterKey(final);
  }
}

// The keypad in application mode ("SS3 p" is 0 ... "SS3 y" is 9): xterm's
// "VT220-Style Function Keys" table, rxvt the same.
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

// st's editing keys outside keypad transmit mode (config.def.h): "CSI P"
// Delete, "CSI 4 h" Insert, and with Shift or Ctrl "CSI 2 K", "CSI M",
// "CSI 4 l", "CSI L". In that mode it sends xterm's "CSI 3 ~" and "CSI 2 ~".
std::optional<std::uint8_t> stEditingKey(char final, const CsiParams& p) {
  struct StKey { char final; long param; NamedKey key; unsigned bits; };
  constexpr StKey keys[] = {
      {'P', -1, NamedKey::del, 0},    {'K', 2, NamedKey::del, modifier::shift},
      {'M', -1, NamedKey::del, modifier::ctrl}, {'h', 4, NamedKey::insert, 0},
      {'l', 4, NamedKey::insert, modifier::shift}, {'L', -1, NamedKey::insert, modifier::ctrl},
  };
  if (p.size() != 1) return std::nullopt;
  for (const StKey& k : keys)
    if (k.final == final && k.param == csiParam(p, 0)) return scanCode(k.key, k.bits);
  return std::nullopt;
}

}  // namespace terminal
