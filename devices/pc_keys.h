#pragma once
// The codes of the PC keyboard as the keyboard poll yields them: the
// character codes of the keys that type a control character, and the BIOS
// scan codes that follow the NUL of an extended key, one code per key and
// held modifier. The scan codes are those of the IBM keyboard BIOS
// (interrupt 16h), as tabulated in HelpPC's "INT 16 - Keyboard Scan Codes":
// https://docs.huihoo.com/help-pc/table-scan_codes.html
#include <cstdint>

namespace devices {

namespace key_char {
inline constexpr char backspace = 8;
inline constexpr char tab = 9;
inline constexpr char enter = 13;
inline constexpr char esc = 27;
}  // namespace key_char

namespace scan_code {
using Code = std::uint8_t;

// Ctrl-@ (the NUL character, Ctrl-2, Ctrl-Space), and the editing keys
// with a modifier that gives them an extended code.
inline constexpr Code ctrlAt = 3;
inline constexpr Code altBackspace = 14, shiftTab = 15, altEnter = 28, ctrlTab = 148,
                      altTab = 165;

// Alt with a letter: the letters in keyboard rows, Q to P, A to L, Z to M.
inline constexpr Code altQ = 16, altW = 17, altE = 18, altR = 19, altT = 20, altY = 21,
                      altU = 22, altI = 23, altO = 24, altP = 25;
inline constexpr Code altA = 30, altS = 31, altD = 32, altF = 33, altG = 34, altH = 35,
                      altJ = 36, altK = 37, altL = 38;
inline constexpr Code altZ = 44, altX = 45, altC = 46, altV = 47, altB = 48, altN = 49,
                      altM = 50;
// Alt with 1 to 9, 0, '-' and '='.
inline constexpr Code alt1 = 120, alt0 = 129, altMinus = 130, altEquals = 131;

inline constexpr Code f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66,
                      f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr Code shiftF1 = 84, shiftF2 = 85, shiftF3 = 86, shiftF4 = 87, shiftF5 = 88,
                      shiftF6 = 89, shiftF7 = 90, shiftF8 = 91, shiftF9 = 92, shiftF10 = 93,
                      shiftF11 = 135, shiftF12 = 136;
inline constexpr Code ctrlF1 = 94, ctrlF2 = 95, ctrlF3 = 96, ctrlF4 = 97, ctrlF5 = 98,
                      ctrlF6 = 99, ctrlF7 = 100, ctrlF8 = 101, ctrlF9 = 102, ctrlF10 = 103,
                      ctrlF11 = 137, ctrlF12 = 138;
inline constexpr Code altF1 = 104, altF2 = 105, altF3 = 106, altF4 = 107, altF5 = 108,
                      altF6 = 109, altF7 = 110, altF8 = 111, altF9 = 112, altF10 = 113,
                      altF11 = 139, altF12 = 140;

// The cursor keys; with Shift they give their plain codes.
inline constexpr Code home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79,
                      down = 80, pageDown = 81, insert = 82, del = 83;
inline constexpr Code ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117, ctrlPageDown = 118,
                      ctrlHome = 119, ctrlPageUp = 132, ctrlUp = 141, ctrlDown = 145,
                      ctrlInsert = 146, ctrlDel = 147;
inline constexpr Code altHome = 151, altUp = 152, altPageUp = 153, altLeft = 155,
                      altRight = 157, altEnd = 159, altDown = 160, altPageDown = 161,
                      altInsert = 162, altDel = 163;
}  // namespace scan_code

}  // namespace devices
