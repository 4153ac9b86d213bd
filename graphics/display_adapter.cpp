#include "display_adapter.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <initializer_list>

namespace graphics {
namespace {

constexpr std::uint32_t shows(std::initializer_list<int> numbers) {
  std::uint32_t mask = 0;
  for (int n : numbers) mask |= std::uint32_t{1} << n;
  return mask;
}

struct AdapterModes {
  std::string_view name;
  DisplayAdapter adapter;
  std::uint32_t modes;  // bit n set: mode n is shown
};

// What each card and monitor can show of the library's modes. A VGA shows the
// EGA modes and MDA text but not the Hercules page; MCGA lacks the planar
// 16-colour modes; an EGA needs a monochrome monitor for 0Fh and MDA text and
// an enhanced display for the 350-line colour mode; CGA has only mode 6;
// Hercules shows its graphics page and MDA text.
constexpr std::array<AdapterModes, 9> adapters{{
    {"vga", DisplayAdapter::vga, shows({18, 17, 16, 15, 14, 13, 7, 6})},
    {"mcga", DisplayAdapter::mcga, shows({17, 6})},
    {"ega", DisplayAdapter::ega, shows({16, 14, 13, 6})},
    {"ega-color", DisplayAdapter::ega_color, shows({14, 13, 6})},
    {"ega-mono", DisplayAdapter::ega_mono, shows({15, 7})},
    {"cga", DisplayAdapter::cga, shows({6})},
    {"hercules", DisplayAdapter::hercules, shows({8, 7})},
    {"mda", DisplayAdapter::mda, shows({7})},
    {"none", DisplayAdapter::none, shows({})},
}};

}  // namespace

std::optional<DisplayAdapter> parseDisplayAdapter(std::string_view name) {
  for (const AdapterModes& entry : adapters)
    if (entry.name == name) return entry.adapter;
  return std::nullopt;
}

DisplayAdapter adapterFromEnvironment() {
  const char* value = std::getenv("MLOG_ADAPTER");
  if (value == nullptr || *value == '\0') return DisplayAdapter::vga;
  if (auto adapter = parseDisplayAdapter(value)) return *adapter;
  static bool warned = false;
  if (!warned)
    std::fprintf(stderr, "%s: MLOG_ADAPTER=%s is not known (%.*s); using vga\n", program_invocation_short_name, value,
                 static_cast<int>(displayAdapterNames().size()), displayAdapterNames().data());
  warned = true;
  return DisplayAdapter::vga;
}

bool adapterAccepts(DisplayAdapter adapter, short mode) {
  for (const AdapterModes& entry : adapters)
    if (entry.adapter == adapter)
      return mode >= 0 && mode < 32 && (entry.modes >> mode & 1U) != 0;
  return false;
}

std::string_view displayAdapterNames() {
  return "vga, mcga, ega, ega-color, ega-mono, cga, hercules, mda, none";
}

}  // namespace graphics
