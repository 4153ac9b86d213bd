/*
 * Holds the help text as one constant that main hands to the --help check.
 */
#pragma once
// What mlogarch --help prints.
#include <string_view>

namespace archive {

inline constexpr std::string_view mlogarchUsage =
    "Usage: mlogarch\n"
    "       mlogarch --help | --version\n"
    "\n"
    "Backs up the MOTORLOG data files of the folder mntdata to a diskette drive,\n"
    "or restores them from it, full screen (80x25 text) in the terminal it is\n"
    "started from. Start it in the folder that holds mntdata; other arguments\n"
    "are ignored.\n"
    "\n"
    "Environment:\n"
    "  MLOG_DRIVE_A, MLOG_DRIVE_B  what stands for drives A: and B:, each a host\n"
    "                              folder, a FAT disk image file or a block device\n"
    "                              (an unmounted floppy drive)\n"
    "  COMSPEC                     the command interpreter that runs the scripts\n"
    "                              (unset: mlogcmd from mlogarch's own folder)\n"
    "  TERM, COLORTERM             what the terminal can show\n"
    "\n"
    "Files, in the current folder:\n"
    "  mlogmain.scc                the main program's screen image, only read\n"
    "  mlogback.bat, mlogrest.bat  the backup and restore scripts, written each\n"
    "                              time the first question shows\n"
    "  mntdata/                    read by a backup, written by a restore\n"
    "and on the drive: mntdata/ (MNTDATA on an image or device), made by a backup\n"
    "when missing. The copies are made by the scripts, through the command\n"
    "interpreter.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "More in mlogarch(1).\n";

}  // namespace archive
