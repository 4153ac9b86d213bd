#pragma once
// The entries of a folder as DOS sees them, gathered from its host names:
// only 8.3 names are seen, and of several host names with one DOS name
// (LOG.DAT and log.dat) only the first in byte order, so that the listing,
// IF EXIST and COPY all see one file. A host file named like a device
// (NUL, CON, ...) is hidden by that device.
#include <map>
#include <string>
#include <vector>

#include "volume.h"

namespace dos {

class DosEntryCollector {
 public:
  // Adds a file or folder; a name DOS cannot see is dropped. Ask
  // dosNameOf() first to save looking up what such a name leads to.
  void add(const std::string& hostName, bool isFolder);
  // In DOS name order.
  std::vector<DosEntry> take();

 private:
  std::map<std::string, DosEntry> seen_;  // by dosLookupKey
};

}  // namespace dos
