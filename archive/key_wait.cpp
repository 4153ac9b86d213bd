/*
 * Spins on pollKey, passing over empty results, until a key arrives.
 */
#include "key_wait.h"

namespace archive {

devices::Key waitForKey(ArchiveState& s) {
  devices::Key key;
  while (key.empty()) key = s.console.pollKey();
  return key;
}

}  // namespace archive
