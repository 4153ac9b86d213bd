#include "png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace graphics {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Packs one row to the PNG bit depth (1, 4 or 8 bits per pixel), leftmost
// pixel in the high bits.
void packRow(const Framebuffer& fb, int y, int depth, std::vector<png_byte>& row) {
  const std::uint8_t* p = fb.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(fb.width);
  std::fill(row.begin(), row.end(), png_byte{0});
  const std::size_t width = static_cast<std::size_t>(fb.width);
  if (depth == 8) {
    std::copy_n(p, width, row.begin());
  } else if (depth == 4) {
    for (std::size_t x = 0; x < width; ++x) row[x >> 1] |= static_cast<png_byte>((p[x] & 15U) << (x & 1 ? 0 : 4));
  } else {
    for (std::size_t x = 0; x < width; ++x) row[x >> 3] |= static_cast<png_byte>((p[x] & 1U) << (7 - (x & 7)));
  }
}

// Where the PNG goes, and what went wrong there. libpng's own error and
// warning handlers print to stderr; these keep the reason for our message
// instead (libpng manual, "Setting up error handling": an error function
// must not return, so it jumps back to the setjmp in writeRows).
struct PngSink {
  std::FILE* file;
  int error = 0;        // errno of a failed write or flush
  std::string message;  // libpng's reason
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write error");
  }
}

void flushData(png_structp png) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fflush(sink->file) != 0) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write error");
  }
}

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  if (sink->message.empty()) sink->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}  // nothing a user can act on

int bitDepth(const Framebuffer& fb) { return fb.colours <= 2 ? 1 : fb.colours <= 16 ? 4 : 8; }

// libpng reports errors by longjmp: nothing here may own memory across the
// jump, so the caller makes the row buffer and the palette.
bool writeRows(png_structp png, png_infop info, const Framebuffer& fb, std::vector<png_byte>& row,
                std::array<png_color, 16>& palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height),
               bitDepth(fb), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), std::min(fb.colours, 16));
  // The pixels' shape on the monitor, for viewers that honour it: pHYs gives
  // pixels per unit across and down, so a 4:3 picture of W x H pixels has
  // 3W across for 4H down.
  const auto across = static_cast<png_uint_32>(monitor_aspect_height * fb.width);
  const auto down = static_cast<png_uint_32>(monitor_aspect_width * fb.height);
  if (across != down && across > 0 && down > 0) {
    const png_uint_32 common = std::gcd(across, down);
    png_set_pHYs(png, info, across / common, down / common, PNG_RESOLUTION_UNKNOWN);
  }
  // Charts are long runs of one colour: run-length deflate at the fastest
  // level packs them well at a fraction of the time.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < fb.height; ++y) {
    packRow(fb, y, bitDepth(fb), row);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const Framebuffer& fb, std::string& error) {
  // An older picture is replaced by a new file rather than truncated: ext4
  // flushes a truncated file on close, which costs more than drawing it.
  struct stat old{};
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::unlink(path.c_str());
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  PngSink sink{file.get(), 0, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok) {
    png_set_write_fn(png, &sink, writeData, flushData);
    std::vector<png_byte> row(static_cast<std::size_t>((fb.width * bitDepth(fb) + 7) / 8));
    std::array<png_color, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const std::uint32_t c = fb.rgb[i];
      palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
    }
    ok = writeRows(png, info, fb, row, palette);
  }
  png_destroy_write_struct(&png, &info);
  if (ok && (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0)) {
    ok = false;
    sink.error = errno != 0 ? errno : EIO;
  }
  // A write the kernel defers (NFS, a full disk) may fail only at the close.
  if (std::fclose(file.release()) != 0 && ok) {
    ok = false;
    sink.error = errno;
  }
  if (!ok)
    error = path + ": " +
            (sink.error != 0     ? std::strerror(sink.error)
             : sink.message.empty() ? std::string("the PNG could not be written")
                                    : "the PNG could not be written (" + sink.message + ")");
  return ok;
}

}  // namespace graphics
