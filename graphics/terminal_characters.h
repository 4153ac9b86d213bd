// Which characters a terminal can show, from TERM and the locale: a terminal
// in a locale whose character set is not UTF-8 gets ASCII; the Linux console
// (TERM=linux) gets what its fonts hold, which lacks the eighth blocks.
#pragma once

#include <string_view>

#include "cell_screen.h"

namespace graphics {

// `term`: the terminal's name (TERM) as the terminal layer read it.
CellCharacters charactersForTerminal(std::string_view term);

}  // namespace graphics
