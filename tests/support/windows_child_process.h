#pragma once
// A child process of a Windows test, started from a program beside the
// test's own (the same bin folder), ended with TerminateProcess when the
// test is done with it, so no child outlives its test.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "windows_process_start.h"

namespace mlogtest {

// The path of a program in the folder of the running test binary.
inline std::wstring programBesideThisOne(const std::wstring& name) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw std::runtime_error("GetModuleFileNameW failed");
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::wstring self(path.data());
  return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

class WindowsChild {
 public:
  // Arguments without blanks or quotes, joined by blanks.
  WindowsChild(const std::wstring& program, const std::vector<std::wstring>& args) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!createProcessRetryingHiccups(program.c_str(), line.data(), FALSE, 0, nullptr, &startup, &process_))
      throw std::runtime_error("CreateProcessW failed: " + std::to_string(::GetLastError()));
    ::CloseHandle(process_.hThread);
  }
  ~WindowsChild() {
    kill();
    ::CloseHandle(process_.hProcess);
  }
  WindowsChild(const WindowsChild&) = delete;
  WindowsChild& operator=(const WindowsChild&) = delete;

  DWORD id() const { return process_.dwProcessId; }
  // Ends it at once, wherever it is, and waits until it is gone.
  void kill() {
    ::TerminateProcess(process_.hProcess, 9);
    ::WaitForSingleObject(process_.hProcess, 30'000);
  }
  // Its exit code once it ended within `milliseconds`, else STILL_ACTIVE.
  DWORD wait(DWORD milliseconds) {
    ::WaitForSingleObject(process_.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

}  // namespace mlogtest
