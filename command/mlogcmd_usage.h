/*
 * Holds the help text as one constant, which main hands to about::answerAboutRequest before it
 * looks for /C.
 */
#pragma once
// What mlogcmd --help prints.
#include <string_view>

namespace command {

// Adjacent literals join with nothing between them, so each line needs its own \n or it runs into
// the next. The text repeats rules kept in code, such as the joining by blanks in main and the
// choice of key source in StandardInputKeys::readKey; a change there needs one here too. The view
// refers to a literal, which lasts as long as the program.
inline constexpr std::string_view mlogcmdUsage =
    "Usage: mlogcmd /C COMMAND-LINE\n"
    "       mlogcmd --help | --version\n"
    "\n"
    "Runs one DOS command line as COMMAND /C does: a batch file (NAME or\n"
    "NAME.BAT, with its arguments) or an internal command such as ECHO, IF,\n"
    "COPY or PAUSE. The arguments after /C, joined by blanks, make the line.\n"
    "The exit status is the last ERRORLEVEL. mlogarch runs its backup and\n"
    "restore scripts through it.\n"
    "\n"
    "Environment:\n"
    "  MLOG_DRIVE_A, MLOG_DRIVE_B  what stands for drives A: and B:, each a host\n"
    "                              folder, a FAT disk image file or a block device\n"
    "                              (an unmounted floppy drive), read and written\n"
    "                              without mounting it\n"
    "  NAME                        what %NAME% in a batch line stands for\n"
    "\n"
    "Files: drive C: is the host file system, its current folder the one mlogcmd\n"
    "was started in. It reads the batch file and what COPY copies, and writes\n"
    "what COPY, MD and MKDIR make. Keys for PAUSE and \"Abort, Retry, Fail?\"\n"
    "come from the terminal when standard input is one, else from standard input.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "More in mlogcmd(1).\n";

}  // namespace command
