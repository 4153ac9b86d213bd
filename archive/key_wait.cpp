/*
 * Blocks by polling the console until a non-empty key arrives.
 */
#include "key_wait.h"

namespace archive {

console::Key waitForKey(ArchiveState& s) {
  console::Key key;
  while (key.empty()) key = s.console.pollKey();
  return key;
}

}  // namespace archive
