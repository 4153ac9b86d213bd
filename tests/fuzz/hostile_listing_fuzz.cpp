// A folder of hostile host names (control characters, escape sequences,
// invalid UTF-8, very long names), listed onto the text console and each
// name printed on it too, then drawn by the terminal renderer: the bytes for
// the terminal hold no control byte but the renderer's own (CSI sequences,
// CR, LF), and are valid UTF-8 without C1 controls. A name full of escapes
// shows as code page 437 glyphs, never as terminal control.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dos_drives.h"
#include "dos_error.h"
#include "dos_services.h"
#include "fuzz_check.h"
#include "temp_folder.h"
#include "terminal_renderer.h"
#include "test_console.h"

namespace fs = std::filesystem;

using mlogtest::check;

namespace {

// Only CSI sequences, CR and LF among the controls; UTF-8 throughout, and
// no C1 control or DEL as a character.
void checkTerminalBytes(std::string_view out) {
  for (std::size_t i = 0; i < out.size();) {
    auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1B) {
      check(i + 1 < out.size() && out[i + 1] == '[');
      i += 2;
      while (i < out.size() && out[i] >= 0x30 && out[i] <= 0x3F) ++i;
      while (i < out.size() && out[i] >= 0x20 && out[i] <= 0x2F) ++i;
      check(i < out.size() && out[i] >= 0x40 && out[i] <= 0x7E);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      check(byte == '\r' || byte == '\n');
      ++i;
    } else if (byte < 0x80) {
      ++i;
    } else {
      int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      check(byte >= 0xC2 && byte <= 0xF4 && i + static_cast<std::size_t>(length) <= out.size());
      char32_t code = byte & (0x7F >> length);
      for (int k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(out[i + static_cast<std::size_t>(k)]);
        check((next & 0xC0) == 0x80);
        code = (code << 6) | (next & 0x3F);
      }
      check(code >= 0xA0);
      i += static_cast<std::size_t>(length);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const mlogtest::TempFolder folder("hostile_listing_fuzz",
                                           fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
  folder.clear();

  // Names are the input cut at "/" and NUL, the two bytes no host name
  // holds, and at 255 bytes. An odd first byte makes a folder.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of(std::string_view("/\0", 2), at);
    if (end == std::string_view::npos) end = text.size();
    std::string name(text.substr(at, std::min<std::size_t>(end - at, 255)));
    at = end + 1;
    if (name.empty() || name == "." || name == "..") continue;
    if (static_cast<unsigned char>(name[0]) & 1)
      fs::create_directory(folder.path() / name);
    else
      std::ofstream(folder.path() / name) << "x";
    names.push_back(name);
  }

  mlogtest::TestConsole console;
  console::TextConsole& con = console.con;
  console::DosServices dos(con, dos::DriveMap(folder.path(), "", folder.path()));
  for (const char* spec : {"A:*.*", "A:", "A: test.txt", "A:*"}) {
    try {
      dos.listDirectory(spec);
    } catch (const dos::DosError& error) {
      check(error.number() == dos::dos_error::fileNotFound);
    }
  }
  for (const std::string& name : names) con.printLine(name);

  std::string out;
  terminal::TerminalRenderer renderer([&](std::string_view bytes) { out += bytes; },
                                     terminal::ColourDepth::trueColour, {});
  renderer.show(con.video(), con.cursor(), 0);
  checkTerminalBytes(out);
  return 0;
}
