// What mlogbar.exe --help prints: the Windows build's displays (included by
// mlogbar_usage.h, which holds the lines both builds print).
#pragma once

#include <string_view>

namespace mlogbar {

inline constexpr std::string_view mlogbarUsage =
    MLOGBAR_USAGE_SYNOPSIS
    "Draws up to twelve monthly expense totals as a column chart titled\n"
    "\"MOTORLOG V3.1\" and waits for a key: in its window, or from the console\n"
    "when standard input is one. Other arguments are ignored.\n"
    "\n"
    "Environment:\n"
    "  MLOG_DISPLAY   window, terminal (the console, in characters), or\n"
    "                 png:FILE (the picture to FILE); unset: a window, else the\n"
    "                 console when standard output is one\n"
    MLOGBAR_USAGE_ADAPTER
    "\n"
    MLOGBAR_USAGE_FILES
    MLOGBAR_USAGE_OPTIONS;

}  // namespace mlogbar
