#include "terminal_characters.h"

#include "terminal_charset.h"

namespace graphics {

// The locale's character set, as the terminal layer reads it for every
// program here: outside UTF-8 (the C locale's ASCII, Latin-1, ...) only
// ASCII is sure to show as itself.
CellCharacters charactersForTerminal(std::string_view term) {
  if (!terminal::TerminalCharset::fromLocale().utf8()) return CellCharacters::ascii;
  if (term.starts_with("linux")) return CellCharacters::console;
  return CellCharacters::unicode;
}

}  // namespace graphics
