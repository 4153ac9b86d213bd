#pragma once
// The console's devices for tests: scripted keys and shift-flag changes
// in, sounds recorded, nothing shown. A poll past the end of the script
// throws ScriptExhausted, so a test that waits for a key it never gets fails
// at once instead of hanging. test_console.h puts them together with a text
// console.
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "devices.h"

namespace mlogtest {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedKeyboard : public devices::Keyboard {
 public:
  struct SetFlags { std::uint8_t flags; };
  struct Idle { int polls; };  // that many polls find no key
  using Step = std::variant<devices::Key, SetFlags, Idle>;

  void push(Step step) { script_.push_back(std::move(step)); }
  void keys(const std::vector<devices::Key>& keys) { for (const auto& k : keys) push(k); }
  // Ins toggles bit 7, as the keyboard BIOS does on every press.
  devices::Key poll() override;
  std::uint8_t shiftFlags() override { ++flagReads_; return flags_; }

  int polls() const { return polls_; }
  int flagReads() const { return flagReads_; }
  bool exhausted() const { return script_.empty(); }

 private:
  std::deque<Step> script_;
  std::uint8_t flags_ = 0;
  int polls_ = 0;
  int flagReads_ = 0;
};

class RecordingSpeaker : public devices::Speaker {
 public:
  struct Sound {
    double hertz;  // 0 for a beep
    double ticks;
    bool operator==(const Sound&) const = default;
  };
  void beep() override { sounds.push_back({0, 0}); }
  void tone(double hertz, double ticks) override { sounds.push_back({hertz, ticks}); }
  std::vector<Sound> sounds;
};

class NullDisplay : public devices::Display {
 public:
  void show(const devices::VideoMemory&, const devices::CursorState&, int) override { ++frames; }
  void handOver(std::uint8_t attribute) override { handedOver = true; handOverAttribute = attribute; }
  void takeBack() override { handedOver = false; }
  int frames = 0;
  bool handedOver = false;
  std::uint8_t handOverAttribute = 0;
};

}  // namespace mlogtest
