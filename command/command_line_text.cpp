/*
 * Joins the arguments from `first` on, converting each from the locale's character set, which is
 * looked up once.
 */
#include "command_line_text.h"

#include "locale_text.h"

namespace command {

std::string cp437CommandLine(int argc, char** argv, int first) {
  const terminal::TerminalCharset charset = terminal::TerminalCharset::fromLocale();
  std::string line;
  for (int i = first; i < argc; ++i) line += (i > first ? " " : "") + terminal::cp437FromLocaleText(argv[i], charset);
  return line;
}

}  // namespace command
