#include <windows.h>
#include <shellapi.h>

#include "code_page_437.h"
#include "command_line_text.h"
#include "wide_text.h"

namespace command {

// argv holds the arguments in the ANSI code page, which may lack letters of
// code page 437: they are taken again from the UTF-16 command line, split
// by the same rules.
std::string cp437CommandLine(int argc, char** argv, int first) {
  int wideCount = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
  std::string line;
  for (int i = first; i < argc; ++i) {
    std::string argument = argv[i];
    if (wide != nullptr && wideCount == argc) {
      if (auto cp437 = codepage::utf8ToCp437(dos::utf8FromWide(wide[i]))) argument = *cp437;
    }
    line += (i > first ? " " : "") + argument;
  }
  if (wide != nullptr) ::LocalFree(wide);
  return line;
}

}  // namespace command
