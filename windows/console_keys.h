#pragma once
// Key events of the Windows console (ReadConsoleInputW's KEY_EVENT_RECORD)
// as the PC keyboard poll yields them: the character in code page 437, or
// NUL and the BIOS scan code for an extended key; and the lock states that
// every event carries as the BIOS shift-flag byte. Win32's virtual-key
// codes and control-key state flags are those of Microsoft's "Virtual-Key
// Codes" and KEY_EVENT_RECORD documentation.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "devices.h"

namespace windows_console {

// The key a key-down event types; nothing for a release, a modifier or
// lock key alone, or a key the PC keyboard has no code for.
std::optional<devices::Key> pcKey(const KEY_EVENT_RECORD& event);

// Caps Lock and Num Lock from an event's control-key state, with the
// Insert toggle that the keyboard poll keeps itself.
std::uint8_t shiftFlags(DWORD controlKeyState, bool insertOn);

}  // namespace windows_console
