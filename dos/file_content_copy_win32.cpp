// The content of a file into a staged file on Windows: through a buffer,
// what the file held when it was opened (its size then), or to its end
// where it says it is empty.
#include <cstdint>

#include "file_content_copy.h"

namespace dos {

void copyFileContent(ReadFile& from, StagedFile& to) {
  std::uint64_t end = from.facts().size == 0 ? UINT64_MAX : from.facts().size;
  readThroughBuffer(from, 0, end, [&](const char* data, std::size_t size, std::uint64_t) { to.write(data, size); });
}

}  // namespace dos
