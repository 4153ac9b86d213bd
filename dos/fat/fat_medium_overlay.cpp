// The sectors an unfinished commit's journal gives, laid over what is read
// from a medium we may not write: the same on every host.
#include <algorithm>
#include <cstring>

#include "fat_medium.h"

namespace dos::fat {

void Medium::overlay(std::uint64_t offset, char* buffer, std::size_t size) const {
  // Records are sectors or runs of them; the first that may overlap starts
  // at or before the offset.
  auto it = overlay_.upper_bound(offset);
  if (it != overlay_.begin()) --it;
  for (; it != overlay_.end() && it->first < offset + size; ++it) {
    std::uint64_t from = std::max(offset, it->first), to = std::min(offset + size, it->first + it->second.size());
    if (from < to) std::memcpy(buffer + (from - offset), it->second.data() + (from - it->first), to - from);
  }
}

}  // namespace dos::fat
