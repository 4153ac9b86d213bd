#include "terminal_characters.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace graphics {
namespace {

bool says_utf8(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
}

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG, the first one set). The C locale says nothing about the terminal and
// is taken as UTF-8, as everywhere else in these programs; so is a name this
// system has no locale for, unless it names another character set.
bool locale_is_utf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr || *name == '\0') return true;
  const std::string_view text = name;
  if (text == "C" || text == "POSIX") return true;
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) {
    const bool utf8 = says_utf8(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8;
  }
  return says_utf8(name) || text.find('.') == std::string_view::npos;
}

}  // namespace

CellCharacters characters_for_terminal() {
  if (!locale_is_utf8()) return CellCharacters::ascii;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term).starts_with("linux")) return CellCharacters::console;
  return CellCharacters::unicode;
}

}  // namespace graphics
