#pragma once
// The DOS file, directory, screen-image and command operations of mlogarch,
// over the host file system. Each raises its DOS error through the console's
// ErrorDispatch, so the installed trap decides what happens next; the
// error's what() names the file or folder and the host's reason. Data is
// read from regular files only: a FIFO, device or socket is a file that is
// not there, never opened, never listed.
#include <cstdint>
#include <string_view>

#include "text_console.h"

namespace dos {
class DriveMap;  // dos_drives.h: which host folder each drive letter is
}

namespace console {

class DosServices {
 public:
  // Drives from the environment (MLOG_DRIVE_A, MLOG_DRIVE_B; C: is the host
  // file system with the current directory the program started in).
  explicit DosServices(TextConsole& console);
  DosServices(TextConsole& console, const dos::DriveMap& drives);
  ~DosServices();
  DosServices(const DosServices&) = delete;
  DosServices& operator=(const DosServices&) = delete;

  // Lists the names that match a DOS path with wildcards, on the console.
  void listDirectory(std::string_view fileSpec);

  // File numbers 1-15. The file is replaced at close: until then the old
  // one stays (dos_output_files.h).
  void openForOutput(std::string_view name, int fileNumber);
  void writeLine(int fileNumber, std::string_view text);  // text, CR LF
  void close(int fileNumber);                               // nothing if not open
  // At the end of the program: files never closed are dropped, their old
  // contents kept.
  void discardOpenFiles();

  void setLoadSegment(std::uint16_t segment);
  // 7-byte header (kind, segment, offset, length N), then N bytes into video
  // memory at segment:offset.
  void loadScreenImage(std::string_view name, std::uint16_t offset);

  // Runs a command line through the command interpreter (COMSPEC, else
  // mlogcmd beside this program) and waits for it.
  void runCommand(std::string_view commandLine);

 private:
  struct Impl;
  TextConsole& console_;
  Impl* impl_;
};

}  // namespace console
