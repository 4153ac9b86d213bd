// The content of a file into a staged file on Windows: through a buffer,
// what the file held when it was opened (its size then), or to its end
// where it says it is empty.
#include <cstdint>
#include <memory>

#include "file_content_copy.h"

namespace dos {

void copyFileContent(ReadFile& from, StagedFile& to) {
  constexpr std::size_t bufferSize = 1 << 17;
  std::uint64_t end = from.facts().size == 0 ? UINT64_MAX : from.facts().size;
  std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(end, 1), bufferSize));
  std::unique_ptr<char[]> buffer(new char[size]);
  for (std::uint64_t offset = 0; offset < end;) {
    std::size_t n;
    try {
      n = from.readAt(offset, buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset)));
    } catch (const DosError& error) {
      throw SourceReadFailure(error.number());
    }
    if (n == 0) return;
    to.write(buffer.get(), n);
    offset += n;
  }
}

}  // namespace dos
