// The command interpreter on Windows: COMSPEC (cmd.exe there), started
// with CreateProcessW and waited for.
#include <windows.h>

#include <io.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dos_command_runner.h"
#include "dos_error.h"
#include "windows_command_line.h"
#include "wide_text.h"
#include "windows_host_errors.h"

namespace dos {

// Builds the text CreateProcessW gets: the quoted program path, /C, then the words of the line,
// those after the first in quotes. With program cmd.exe, copy a.txt b.txt becomes "cmd.exe" /C
// copy "a.txt" "b.txt".
std::wstring cmdCommandLine(const std::wstring& program, std::string_view commandLine) {
  for (char c : commandLine)
    if (c == '"' || c == '%' || static_cast<unsigned char>(c) < 0x20) throw DosError(dos_error::illegalFunctionCall);
  std::wstring line = L"\"" + program + L"\" /C";
  std::wstring words = wideFromUtf8(commandLine);
  bool first = true;
  for (std::size_t at = 0; at < words.size();) {
    std::size_t end = words.find(L' ', at);
    if (end == std::wstring::npos) end = words.size();
    // Runs of spaces give empty words, which are skipped.
    if (end > at) {
      line += L' ';
      if (!first) line += L'"';
      line.append(words, at, end - at);
      if (!first) line += L'"';
      first = false;
    }
    at = end + 1;
  }
  return line;
}

// In UTF-8, as runCommandInterpreter takes it back.
std::string commandInterpreterPath() {
  if (const wchar_t* comspec = ::_wgetenv(L"COMSPEC"); comspec && *comspec) return utf8FromWide(comspec);
  std::vector<wchar_t> self(32768);
  DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  // A full buffer means a cut path, so the bare name is returned and CreateProcessW searches for
  // it.
  if (length == 0 || length >= self.size()) return "mlogcmd.exe";
  return utf8FromWide((std::filesystem::path(std::wstring(self.data(), length)).parent_path() / L"mlogcmd.exe").wstring());
}

int runCommandInterpreter(const std::string& program, std::string_view commandLine, int outputFd) {
  // Counted in UTF-8 bytes before quoting: 124 pass, 125 raise error 5.
  if (commandLine.size() > maxCommandLine) throw DosError(dos_error::illegalFunctionCall);
  std::wstring application = wideFromUtf8(program);
  std::wstring line = cmdCommandLine(application, commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  BOOL inherit = FALSE;
  // A negative descriptor leaves the child its usual standard handles. Otherwise output and errors
  // share one handle, and STARTF_USESTDHANDLES needs inheritance on.
  if (outputFd >= 0) {
    HANDLE output = reinterpret_cast<HANDLE>(::_get_osfhandle(outputFd));
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    inherit = TRUE;
  }
  PROCESS_INFORMATION process{};
  // A program without a folder is looked for as CreateProcessW looks.
  const wchar_t* name = application.find_first_of(L"\\/:") == std::wstring::npos ? nullptr : application.c_str();
  // CreateProcessW may write into the command line, hence the mutable buffer.
  if (!::CreateProcessW(name, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup, &process)) {
    DWORD code = ::GetLastError();
    int number = code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY ? dos_error::outOfMemory
                                                                               : dos_error::illegalFunctionCall;
    throw HostError(number, static_cast<int>(code), windowsErrorText(code));
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  bool known = ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  // The process has ended by now, so the status is final; codes above 7FFFFFFFh come out negative.
  return known ? static_cast<int>(status) : -1;
}

}  // namespace dos
