// Any screen image file, loaded at any segment and offset: it either loads
// or is refused with error 54, and the only bytes that change are those of
// the colour text video memory that the image covers, each with its byte
// from the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "dos_error.h"
#include "dos_screen_image.h"
#include "fuzz_check.h"

using mlogtest::check;

namespace {

constexpr std::size_t headerSize = 7;

// The input: segment and offset (two little-endian words), then the file.
std::uint16_t word(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint16_t segment = word(data);
  std::uint16_t offset = word(data + 2);
  std::string_view file(reinterpret_cast<const char*>(data + 4), size - 4);

  // On the heap, so that a write past the end is an ASan report; every byte
  // distinct from its neighbours, so a shifted copy shows.
  static const auto before = [] {
    auto pattern = std::make_unique<devices::VideoMemory>();
    for (std::size_t i = 0; i < devices::VideoMemory::size; ++i) pattern->bytes()[i] = static_cast<std::uint8_t>(i * 7);
    return pattern;
  }();
  static const auto video = std::make_unique<devices::VideoMemory>();
  *video = *before;

  bool refused = false;
  try {
    console::loadScreenImageBytes(file, segment, offset, *video);
  } catch (const dos::DosError& error) {
    check(error.number() == dos::dos_error::badFileMode);
    refused = true;
  }

  std::size_t length = file.size() >= headerSize
                           ? static_cast<std::size_t>(static_cast<std::uint8_t>(file[5]) |
                                                      (static_cast<std::uint8_t>(file[6]) << 8))
                           : 0;
  bool complete = file.size() >= headerSize && file.size() >= headerSize + length;
  check(refused != complete);  // refused exactly when the file is short

  // The image's bytes land at [first, first + length) of video memory,
  // clipped to it; everything else is as it was.
  std::int64_t first = std::int64_t{segment} * 16 + offset - std::int64_t{devices::colourTextSegment} * 16;
  std::int64_t size64 = devices::VideoMemory::size;
  std::int64_t lo = refused ? 0 : std::clamp<std::int64_t>(first, 0, size64);
  std::int64_t hi = refused ? 0 : std::clamp<std::int64_t>(first + static_cast<std::int64_t>(length), 0, size64);
  const std::uint8_t* now = video->bytes().data();
  const std::uint8_t* was = before->bytes().data();
  auto n = [](std::int64_t v) { return static_cast<std::size_t>(v); };
  check(std::memcmp(now, was, n(lo)) == 0);
  check(std::memcmp(now + hi, was + hi, n(size64 - hi)) == 0);
  check(hi <= lo || std::memcmp(now + lo, file.data() + headerSize + n(lo - first), n(hi - lo)) == 0);
  return 0;
}
