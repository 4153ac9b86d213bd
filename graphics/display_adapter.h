// The display adapter (with its monitor) the graphics library emulates. It
// decides which video modes are refused, as the real card would.
#pragma once

#include <optional>
#include <string_view>

namespace graphics {

enum class DisplayAdapter {
  vga,        // VGA with a colour monitor
  mcga,       // MCGA: 640x480 only in two colours
  ega,        // EGA with 128K and an enhanced colour display
  ega_color,  // EGA on a 200-line colour display
  ega_mono,   // EGA on a monochrome monitor
  cga,
  hercules,
  mda,
  none,       // no card answers: every mode is refused
};

// The adapter named by MLOG_ADAPTER's value; nullopt for a name we do not know.
std::optional<DisplayAdapter> parseDisplayAdapter(std::string_view name);

// The adapter named by the environment variable MLOG_ADAPTER; vga when it is
// not set. An unknown name is reported on standard error (once) and taken as vga.
DisplayAdapter adapterFromEnvironment();

bool adapterAccepts(DisplayAdapter adapter, short mode);

// The names parseDisplayAdapter knows, for messages.
std::string_view displayAdapterNames();

}  // namespace graphics
