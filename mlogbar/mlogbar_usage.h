/*
 * Puts the help text together at compile time from adjacent string literals. The macros hold the
 * shared lines and must be defined before the Windows header is included, as that header builds
 * its own mlogbarUsage from them. Elsewhere the text is built here, and the build must define
 * MLOG_MODULE_DIR or compilation stops.
 */
#pragma once
// What mlogbar --help prints.
#include <string_view>

// The lines both builds print, around what only one of them has.
#define MLOGBAR_USAGE_SYNOPSIS \
  "Usage: mlogbar\n"          \
  "       mlogbar --help | --version\n\n"
// A macro and not a constant, since only literals join with their neighbours.
#define MLOGBAR_USAGE_ADAPTER                                                    \
  "  MLOG_ADAPTER   the display adapter to emulate: vga (the default), mcga,\n" \
  "                 ega, ega-color, ega-mono, cga, hercules, mda or none\n"
// Ends without an empty line, so that a build can add entries of its own to the list, as the
// display modules are below.
#define MLOGBAR_USAGE_FILES                                                        \
  "Files:\n"                                                                      \
  "  mlogbar.dat    the monthly totals, January first, in the current folder;\n" \
  "                 only read\n"                                                  \
  "  FILE           written for MLOG_DISPLAY=png:FILE\n"
// Begins with the empty line that closes the list of files, so it has to follow the last entry.
#define MLOGBAR_USAGE_OPTIONS                  \
  "\n"                                         \
  "  --help     show this text and exit\n"     \
  "  --version  show the version and exit\n"   \
  "\n"                                         \
  "More in mlogbar(1).\n"

#ifdef _WIN32
#include "mlogbar_usage_win32.h"
#else
#ifndef MLOG_MODULE_DIR
#error "MLOG_MODULE_DIR: the module folder relative to the bin folder"
#endif

namespace mlogbar {

// MLOG_MODULE_DIR stands between two literals and must itself expand to a quoted string.
inline constexpr std::string_view mlogbarUsage =
    MLOGBAR_USAGE_SYNOPSIS
    "Draws up to twelve monthly expense totals as a column chart titled\n"
    "\"MOTORLOG V3.1\" and waits for a key: in its window, or from the terminal\n"
    "when standard input is one. Other arguments are ignored.\n"
    "\n"
    "Environment:\n"
    "  MLOG_DISPLAY   window, terminal, or png:FILE (the picture to FILE);\n"
    "                 unset: a window when a display server answers, else the\n"
    "                 terminal when standard output is one\n"
    MLOGBAR_USAGE_ADAPTER
    "  DISPLAY, WAYLAND_DISPLAY  the display server for the window\n"
    "\n"
    MLOGBAR_USAGE_FILES
    "  mlog_display_window.so, mlog_display_terminal.so  the display modules,\n"
    "                 loaded from " MLOG_MODULE_DIR " relative to mlogbar's folder\n"
    MLOGBAR_USAGE_OPTIONS;

}  // namespace mlogbar
#endif
