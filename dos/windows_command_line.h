#pragma once
// The command line that CreateProcessW gives the command interpreter on
// Windows, quoted for cmd.exe's own parsing rather than the C runtime's
// (cmd.exe /? and Microsoft's "Parsing C++ command-line arguments" differ):
// "PROGRAM" /C WORD "ARG" "ARG"... Each argument after the first word goes
// in double quotes, inside which & | < > ( ) ^ are text, both on the /C
// line and where a batch file puts %1..%9 into its own lines. The first
// word, the batch file, stays bare, since /C strips the quotes around a
// line that begins with one. A % cannot be passed: cmd.exe expands
// %NAME% on the /C line, inside quotes too, and no escape keeps it text
// on every cmd.exe (wine's expands a name that is not set to nothing,
// Windows' keeps it, the caret trick %^NAME% fails on wine's).
#include <string>
#include <string_view>

namespace dos {

// Throws DosError 5 for a line with a double quote or a control character,
// which no DOS file name or drive has, or with a %, which would change what
// the line means (as a line too long for DOS would).
std::wstring cmdCommandLine(const std::wstring& program, std::string_view commandLine);

}  // namespace dos
