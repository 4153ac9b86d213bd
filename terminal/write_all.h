#pragma once
// Writing every byte to a descriptor: retried on interruption, and waited
// for with poll(2) when the descriptor is non-blocking. It calls only
// write(2) and poll(2), both async-signal-safe, so the signal handlers that
// give the terminal back use it too.
#include <string_view>

namespace terminal {

// False when `fd` took no more (gone, full).
bool writeAll(int fd, std::string_view bytes);

}  // namespace terminal
