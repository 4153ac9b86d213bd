#pragma once
// Which key each terminal's sequence names, once the decoder (key_decoder.h)
// has read the sequence whole: the VT220-style "CSI n ~" keys, the PC-style
// letter finals of CSI and SS3, rxvt's modifier finals, the application
// keypad, and st's editing keys outside keypad transmit mode.
#include <cstdint>
#include <optional>

#include "csi_params.h"
#include "pc_scan_codes.h"

namespace terminal {

// The key of "CSI n final" for the finals that name a key by number or
// letter; the finals add rxvt's modifiers to `bits`.
std::optional<NamedKey> csiNamedKey(char final, long n, unsigned& bits);

// The key of "CSI x" and "SS3 x" with a letter final.
std::optional<NamedKey> letterKey(char final);

// The character of the keypad in application mode ("SS3 p" is 0).
std::optional<char> keypadChar(char final);

// The scan code of st's editing keys outside keypad transmit mode.
std::optional<std::uint8_t> stEditingKey(char final, const CsiParams& p);

}  // namespace terminal
