/*
 * Holds two batch files as tables of lines, writes them under fixed names and runs them by the
 * same names, so the writing must come first. The copying and its messages happen inside the batch
 * files, and the run functions return no result.
 */
#include "scripts.h"

#include <array>
#include <string_view>

namespace archive {

namespace {

// The errorlevel test stands directly after the copy it judges, and is true for 1 or anything
// higher.
constexpr std::array<std::string_view, 17> backupScript = {
    "@echo off",
    "CLS",
    "if exist %1:\\mntdata\\*.* goto backup",
    "md %1:\\mntdata",
    ":backup",
    "copy mntdata\\%2 %1:\\mntdata",
    "if errorlevel 1 goto incomplete",
    "echo.",
    "echo Backup Complete ......",
    "goto end",
    ":incomplete",
    "echo Backup terminated abnormally ....",
    ":end",
    "echo.",
    "echo.",
    "pause",
    "CLS",
};

// With A and X.DAT as arguments, the copy reads A:\mntdata\X.DAT into the local mntdata folder.
// Nothing is copied when the first test finds no files there.
constexpr std::array<std::string_view, 19> restoreScript = {
    "@echo off",
    "CLS",
    "if exist %1:\\mntdata\\*.* goto restore",
    "echo.",
    "echo This disk does not contain MOTORLOG Ver 3.1 data files!",
    "goto end",
    ":restore",
    "copy %1:\\mntdata\\%2 mntdata",
    "echo.",
    "if errorlevel 1 goto incomplete",
    "echo Restore Complete ......",
    "goto end",
    ":incomplete",
    "echo Restore terminated ....",
    "echo.",
    "echo.",
    ":end",
    "pause",
    "CLS",
};

template <std::size_t N>
void writeScript(ArchiveState& s, std::string_view name, int fileNumber,
                 const std::array<std::string_view, N>& lines) {
  s.dos.openForOutput(name, fileNumber);
  for (std::string_view line : lines) s.dos.writeLine(fileNumber, line);
  s.dos.close(fileNumber);
}

// Drive A and file X.DAT give the command "mlogback.bat A X.DAT"; the spaces are what separate %1
// from %2.
void runScript(ArchiveState& s, std::string_view scriptName) {
  s.console.cls();
  s.console.color(whole(s.textFore), whole(s.textBack), 0);
  s.dos.runCommand(std::string(scriptName) + " " + s.driveLetter + " " + s.fileSpec);
}

}  // namespace

void writeBackupScript(ArchiveState& s) { writeScript(s, "mlogback.bat", 1, backupScript); }

void writeRestoreScript(ArchiveState& s) { writeScript(s, "mlogrest.bat", 2, restoreScript); }

void runBackupScript(ArchiveState& s) {
  // What the probe finds is not used; the error trap settles its outcomes.
  s.dos.listDirectory(s.driveLetter + ": test.txt");
  runScript(s, "mlogback.bat");
}

void runRestoreScript(ArchiveState& s) { runScript(s, "mlogrest.bat"); }

}  // namespace archive
