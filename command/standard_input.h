#pragma once
// The process's standard input, byte by byte, as this platform has it.
#include <optional>

namespace command {

// One byte, so that nothing after it is taken from what later reads want;
// nothing at the end of input or on an error.
std::optional<char> readStandardInputByte();

}  // namespace command
