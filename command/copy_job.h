#pragma once
// One target file of a COPY and where its content comes from: a file, or
// several joined, or text read from the device CON (NUL gives none).
#include <memory>
#include <string>
#include <vector>

#include "volume.h"

namespace command {

struct CopyPart {
  char drive = 'C';
  std::shared_ptr<const dos::FolderReader> folder;  // none: `text` is the content
  std::string hostName;
  std::string spelling;  // its DOS name in code page 437, case kept
  bool textMode = false;  // up to the first Ctrl-Z
  bool fromConsole = false;  // `text` is still to be read from CON
  std::string text;
};

struct CopyJob {
  std::vector<CopyPart> parts;
  std::string target;                // host name in the target folder
  bool targetExists = false;         // a file of that name is there
  bool endMark = false;              // a Ctrl-Z after the content
  std::vector<std::string> shown;    // printed as it goes
  bool blocked = false;              // a folder stands at the target name

  // One file copied byte for byte, keeping its time and holes.
  bool plain() const { return parts.size() == 1 && parts[0].folder && !parts[0].textMode && !endMark; }
};

}  // namespace command
