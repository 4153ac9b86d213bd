#pragma once
// A C stream that reads the given bytes, for readers that take a FILE*:
// the bytes themselves (fmemopen) where the C library has it, on Windows a
// temporary file of them, removed when the stream is closed.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mlogtest {

// nullptr when no stream could be made. `bytes` must outlive the stream.
inline std::FILE* openBytes(const std::string& bytes) {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"mlg", 0, name) == 0) return nullptr;
  // "D": the C runtime removes the file when the stream is closed.
  std::FILE* f = ::_wfopen(name, L"w+bD");
  if (f == nullptr) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
#else
  return ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
#endif
}

}  // namespace mlogtest
