#include "png_display.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "png_writer.h"
#include "terminal_key.h"

namespace graphics {
namespace {

class PngDisplay final : public Display {
 public:
  explicit PngDisplay(std::string path) : path_(std::move(path)) {}

  void present(const Framebuffer& fb) override {
    failure_.clear();
    if (!writePng(path_, fb, failure_) && failure_.empty()) failure_ = path_ + ": not written";
  }

  std::string failure() const override { return failure_; }

  // The picture is in the file; a user at a terminal still ends with a key,
  // and is told so, since nothing else shows that the program waits.
  void waitForKey() override {
    if (!stdinIsTerminal()) return;
    waitForTerminalKey(std::string(program_invocation_short_name) + ": chart written to " + path_ + "; press a key\n");
  }

 private:
  std::string path_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<Display> openPngDisplay(const std::string& path) {
  return std::make_unique<PngDisplay>(path);
}

}  // namespace graphics
