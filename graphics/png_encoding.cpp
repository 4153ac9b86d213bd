#include "png_encoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace graphics {
namespace {

// libpng's PNG_ZBUF_SIZE: the compressed stream goes out in IDATs this long.
constexpr std::size_t idat_size = 8192;

int bitDepth(const Framebuffer& fb) { return fb.colours <= 2 ? 1 : fb.colours <= 16 ? 4 : 8; }

void putUint32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFFU));
}

// Length, type, data and the CRC of type and data.
void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putUint32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t crc_from = out.size();
  out.append(type);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + crc_from);
  putUint32(out, static_cast<std::uint32_t>(crc32(0L, bytes, static_cast<uInt>(out.size() - crc_from))));
}

// One row as the PNG stores it: the filter byte (0, none) and the pixels
// packed to the bit depth, leftmost pixel in the high bits.
void packRow(const Framebuffer& fb, int y, int depth, std::vector<Bytef>& row) {
  std::fill(row.begin(), row.end(), Bytef{0});
  const std::uint8_t* p = fb.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(fb.width);
  Bytef* out = row.data() + 1;
  const std::size_t width = static_cast<std::size_t>(fb.width);
  for (std::size_t x = 0; x < width; ++x) {
    if (depth == 8)
      out[x] = p[x];
    else if (depth == 4)
      out[x >> 1] |= static_cast<Bytef>((p[x] & 15U) << (x & 1 ? 0 : 4));
    else
      out[x >> 3] |= static_cast<Bytef>((p[x] & 1U) << (7 - (x & 7)));
  }
}

// libpng (pngwutil.c, png_deflate_claim) shrinks the deflate window for a
// small picture: halved while the whole filtered image and a match's
// length still fit in half of it, and never below 2^9, which zlib needs.
int windowBits(std::size_t image_bytes) {
  int bits = 15;
  if (image_bytes <= 16384) {
    std::size_t half_window = std::size_t{1} << (bits - 1);
    while (image_bytes + 262 <= half_window) {
      half_window >>= 1;
      --bits;
    }
  }
  return bits == 8 ? 9 : bits;
}

// zlib cannot deflate with a window under 2^9 bytes, nor does it say the
// smallest window that a small stream needs; libpng (optimize_cmf) writes
// that in the zlib header's CMF byte (RFC 1950, 2.2: CINFO is log2 of the
// window less 8) and makes FCHECK right for it again.
void shrinkHeaderWindow(Bytef* header, std::size_t image_bytes) {
  if (image_bytes > 16384 || (header[0] & 0x0FU) != 8 || (header[0] & 0xF0U) > 0x70U) return;
  unsigned info = header[0] >> 4;
  unsigned half_window = 1U << (info + 7);
  if (image_bytes > half_window) return;
  do {
    half_window >>= 1;
    --info;
  } while (info > 0 && image_bytes <= half_window);
  const unsigned cmf = (header[0] & 0x0FU) | info << 4;
  unsigned flags = header[1] & 0xE0U;
  flags += 0x1F - ((cmf << 8) + flags) % 0x1F;
  header[0] = static_cast<Bytef>(cmf);
  header[1] = static_cast<Bytef>(flags);
}

class IdatStream {
 public:
  IdatStream(std::string& out, std::size_t image_bytes)
      : out_(out), image_bytes_(image_bytes), buffer_(idat_size) {
    if (deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, windowBits(image_bytes), 8, Z_RLE) != Z_OK)
      throw std::runtime_error("zlib cannot start a deflate stream");
    z_.next_out = buffer_.data();
    z_.avail_out = static_cast<uInt>(buffer_.size());
  }
  ~IdatStream() { deflateEnd(&z_); }
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  void write(std::vector<Bytef>& row) { run(row.data(), row.size(), Z_NO_FLUSH); }
  void finish() { run(nullptr, 0, Z_FINISH); }

 private:
  // A full buffer is one IDAT; at the end, what is in it is the last.
  void run(Bytef* data, std::size_t size, int flush) {
    z_.next_in = data;
    z_.avail_in = static_cast<uInt>(size);
    for (;;) {
      const int result = deflate(&z_, flush);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        throw std::runtime_error("zlib cannot compress the picture");
      if (z_.avail_out == 0) emit(buffer_.size());
      if (result == Z_STREAM_END) {
        if (z_.avail_out < buffer_.size()) emit(buffer_.size() - z_.avail_out);
        return;
      }
      if (flush == Z_NO_FLUSH && z_.avail_in == 0) return;
    }
  }

  void emit(std::size_t bytes) {
    if (first_ && bytes >= 2) shrinkHeaderWindow(buffer_.data(), image_bytes_);
    first_ = false;
    putChunk(out_, "IDAT", std::string_view(reinterpret_cast<const char*>(buffer_.data()), bytes));
    z_.next_out = buffer_.data();
    z_.avail_out = static_cast<uInt>(buffer_.size());
  }

  std::string& out_;
  std::size_t image_bytes_;
  bool first_ = true;  // the next IDAT starts with the zlib header
  std::vector<Bytef> buffer_;
  z_stream z_{};
};

}  // namespace

std::string encodePng(const Framebuffer& fb) {
  const int depth = bitDepth(fb);
  std::string out("\x89PNG\r\n\x1a\n", 8);

  std::string header;
  putUint32(header, static_cast<std::uint32_t>(fb.width));
  putUint32(header, static_cast<std::uint32_t>(fb.height));
  header += {static_cast<char>(depth), 3, 0, 0, 0};  // palette; deflate, adaptive filters, no interlace
  putChunk(out, "IHDR", header);

  std::string palette;
  for (int i = 0; i < std::min(fb.colours, 16); ++i)
    for (int shift = 16; shift >= 0; shift -= 8)
      palette.push_back(static_cast<char>(fb.rgb[static_cast<std::size_t>(i)] >> shift & 0xFFU));
  putChunk(out, "PLTE", palette);

  // The pixels' shape on a 4:3 monitor: 3W across for 4H down, unit unknown.
  const auto across = static_cast<std::uint32_t>(monitor_aspect_height * fb.width);
  const auto down = static_cast<std::uint32_t>(monitor_aspect_width * fb.height);
  if (across != down && across > 0 && down > 0) {
    const std::uint32_t common = std::gcd(across, down);
    std::string shape;
    putUint32(shape, across / common);
    putUint32(shape, down / common);
    shape.push_back(0);
    putChunk(out, "pHYs", shape);
  }

  std::vector<Bytef> row(1 + static_cast<std::size_t>((fb.width * depth + 7) / 8));
  IdatStream idat(out, row.size() * static_cast<std::size_t>(fb.height));
  for (int y = 0; y < fb.height; ++y) {
    packRow(fb, y, depth, row);
    idat.write(row);
  }
  idat.finish();
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace graphics
