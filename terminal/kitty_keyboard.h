#pragma once
// Kitty's keyboard protocol: the key events a terminal reports as
// "CSI code[:shifted] ; modifiers[:event] ; text u", turned into PC keys.
// https://sw.kovidgoyal.net/kitty/keyboard-protocol/
//
// xterm's modifyOtherKeys form "CSI 27 ; modifiers ; code ~" reports the
// same kind of press without its text and goes the same way
// (https://invisible-island.net/xterm/ctlseqs/ctlseqs.html, modifyOtherKeys).
#include <cstdint>
#include <optional>
#include <vector>

#include "csi_params.h"
#include "devices.h"

namespace terminal {

// One key press by its Unicode or kitty code, with the modifier bits
// (pc_scan_codes.h), the code of its shifted form and the text it produced
// where the terminal told.
struct KeyPress {
  long code = 0;
  long shifted = -1;
  unsigned bits = 0;
  std::vector<char32_t> text;
};

// Caps Lock and Num Lock of modifier bits, as shift_flag bits.
std::uint8_t locksOf(unsigned bits);

// The press a "CSI ... u" event reports; nullopt for a release. `locks`
// becomes the lock state after the event: a lock key's own press reports
// the state from before it, which the press then turns.
std::optional<KeyPress> kittyKeyPress(const CsiParams& p, std::uint8_t& locks);

// The PC keys of a press (text keys in code page 437, see key_decoder.h);
// none for the modifier, lock, media and F13-and-up keys.
std::vector<devices::Key> pcKeysOf(const KeyPress& press);

}  // namespace terminal
