// One keystroke from the Windows console's input, read as key records
// (ReadConsoleInputW): no echo, no line editing, Ctrl-C a key like any
// other; the console's input mode is given back after.
#pragma once

#include <windows.h>

namespace graphics {

// True when `handle` is a console (input or screen buffer), not a file or
// a pipe.
bool isConsole(HANDLE handle);

// A Shift, Ctrl, Alt, Windows or lock key: alone it is no keystroke, as on
// a PC keyboard.
bool isModifierKey(WORD virtual_key);

// Waits for a key press on the console of standard input. Returns at
// once when standard input is no console or cannot be read.
void readConsoleKey();

}  // namespace graphics
