#include "png_display.h"

#include <cstdio>

#include "png_writer.h"
#include "terminal_session.h"

namespace graphics {
namespace {

class PngDisplay final : public Display {
 public:
  explicit PngDisplay(std::string path) : path_(std::move(path)) {}

  void present(const Framebuffer& fb) override {
    std::string error;
    if (!write_png(path_, fb, error)) std::fprintf(stderr, "%s\n", error.c_str());
  }

  // The picture is in the file; a user at a terminal still ends with a key.
  void wait_for_key() override { wait_for_terminal_key(); }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<Display> open_png_display(const std::string& path) {
  return std::make_unique<PngDisplay>(path);
}

}  // namespace graphics
