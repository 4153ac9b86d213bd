#pragma once
// CreateProcessW for the Windows tests, which run under wine: under load
// wine now and then fails a process start with ERROR_INTERNAL_ERROR and
// starts the same program a moment later. That failure is tried again a few
// times; any other is returned to the test as it came.
#include <windows.h>

#include <string>

namespace mlogtest {

inline BOOL createProcessRetryingHiccups(LPCWSTR program, LPWSTR commandLine, BOOL inheritHandles, DWORD flags,
                                         LPCWSTR folder, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(program, commandLine, nullptr, nullptr, inheritHandles, flags, nullptr, folder, startup,
                         process))
      return TRUE;
    if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5) return FALSE;
    ::Sleep(200);
  }
}

// A command line started in `folder` with these inheritable handles as its
// standard input, output and error (output and error the same).
inline BOOL startWithStandardHandles(std::wstring& commandLine, LPCWSTR folder, HANDLE input, HANDLE output,
                                     PROCESS_INFORMATION* process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  return createProcessRetryingHiccups(nullptr, commandLine.data(), TRUE, 0, folder, &startup, process);
}

}  // namespace mlogtest
