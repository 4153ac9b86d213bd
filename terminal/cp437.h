#pragma once
// The terminal's names for code page 437 (code_page_437.h), the character
// set of the PC text screen.
#include "code_page_437.h"

namespace terminal {

using codepage::appendUtf8;
using codepage::cp437ToUnicode;
using codepage::unicodeToCp437;

}  // namespace terminal
