// Which characters a terminal can show, from TERM and the locale: a terminal
// in a locale whose character set is not UTF-8 gets ASCII; the Linux console
// (TERM=linux) gets what its fonts hold, which lacks the eighth blocks.
#pragma once

#include "cell_screen.h"

namespace graphics {

CellCharacters charactersForTerminal();

}  // namespace graphics
