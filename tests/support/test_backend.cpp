/*
 * Plays the script from the front: flag changes take effect on the way to the next key or idle
 * poll, within the same call.
 */
#include "test_backend.h"

#include "pc_keys.h"

namespace mlogtest {

devices::Key ScriptedKeyboard::poll() {
  ++polls_;
  for (;;) {
    if (script_.empty()) throw ScriptExhausted();
    Step step = std::move(script_.front());
    script_.pop_front();
    if (auto* set = std::get_if<SetFlags>(&step)) {
      flags_ = set->flags;
      continue;
    }
    if (auto* idle = std::get_if<Idle>(&step)) {
      // Idle{3} goes back as Idle{2}, then Idle{1}: three empty polls.
      if (idle->polls > 1) script_.push_front(Idle{idle->polls - 1});
      return "";
    }
    devices::Key key = std::get<devices::Key>(step);
    if (key == devices::extendedKey(devices::scan_code::insert)) flags_ ^= devices::shift_flag::insert;
    return key;
  }
}

}  // namespace mlogtest
