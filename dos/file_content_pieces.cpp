#include <algorithm>

#include "file_content_copy.h"

namespace dos {

namespace {

constexpr std::size_t bufferSize = 1 << 17;

}  // namespace

// No larger than the range: most files are small, and a buffer is not
// zeroed for nothing.
std::unique_ptr<char[]> copyBufferFor(std::uint64_t from, std::uint64_t to, std::size_t& size) {
  size = static_cast<std::size_t>(std::clamp<std::uint64_t>(to - from, 1, bufferSize));
  return std::unique_ptr<char[]>(new char[size]);
}

void readThroughBuffer(ReadFile& from, std::uint64_t offset, std::uint64_t end,
                       const std::function<void(const char* data, std::size_t size, std::uint64_t at)>& put) {
  std::size_t size;
  std::unique_ptr<char[]> buffer = copyBufferFor(offset, end, size);
  while (offset < end) {
    std::size_t n;
    try {
      n = from.readAt(offset, buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset)));
    } catch (const DosError& error) {
      throw SourceReadFailure(error.number());
    }
    if (n == 0) return;
    put(buffer.get(), n, offset);  // its failures are the target's
    offset += n;
  }
}

}  // namespace dos
