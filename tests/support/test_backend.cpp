/*
 * Plays the script back: each poll applies the flag changes at its front, at no cost in polls,
 * until it reaches a key or an idle step.
 */
#include "test_backend.h"

#include "pc_keys.h"

namespace mlogtest {

console::Key ScriptedKeyboard::poll() {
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
      // Idle{3} returns to the front as Idle{2}, then Idle{1}, which is used up.
      if (idle->polls > 1) script_.push_front(Idle{idle->polls - 1});
      return "";
    }
    console::Key key = std::get<console::Key>(step);
    if (key == console::extendedKey(console::scan_code::insert)) flags_ ^= console::shift_flag::insert;
    return key;
  }
}

}  // namespace mlogtest
