// The PNG file on Windows: the bytes from the zlib encoder
// (png_encoding.h, the same file libpng writes on Linux), written through
// the wide file API so that any file name the user's system has works.
#include <windows.h>

#include <string>

#include "png_encoding.h"
#include "png_writer.h"

namespace graphics {
namespace {

std::wstring widePath(const std::string& path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  return wide;
}

// The system's own sentence for a Windows error code, without its line end.
std::string errorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length == 0 ? "Windows error " + std::to_string(code) : std::string(text, length);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

}  // namespace

bool writePng(const std::string& path, const Framebuffer& fb, std::string& error) {
  const std::string bytes = encodePng(fb);
  const HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = path + ": " + errorText(GetLastError());
    return false;
  }
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
            written == bytes.size();
  DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  if (CloseHandle(file) == 0 && ok) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) error = path + ": " + (code == ERROR_SUCCESS ? std::string("the PNG could not be written") : errorText(code));
  return ok;
}

}  // namespace graphics
