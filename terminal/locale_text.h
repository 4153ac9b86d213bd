#pragma once
// A command line between a DOS program, whose text is code page 437, and
// the host, whose text is in the locale's character set (a shell in UTF-8
// types `copy café.dat a:`). Each way a text is converted whole or not at
// all: text that is not in the one set, or has a character the other
// lacks, goes as its bytes are, so that under the C locale, whose set is
// ASCII, every byte stays what it was, and code page 437 that a caller
// gives as it is still comes through.
#include <string>
#include <string_view>

#include "terminal_charset.h"

namespace terminal {

std::string cp437FromLocaleText(std::string_view text, const TerminalCharset& charset);
std::string localeTextFromCp437(std::string_view cp437, const TerminalCharset& charset);

}  // namespace terminal
