#pragma once
// The platform console mlogarch runs on: its keyboard, speaker and display
// (devices.h), set up for the session when opened and given back as found
// when it goes, and on every other way out.
#include <memory>
#include <string_view>

#include "devices.h"

namespace archive {

class ProgramConsole {
 public:
  virtual ~ProgramConsole() = default;
  virtual devices::Keyboard& keyboard() = 0;
  virtual devices::Speaker& speaker() = 0;
  virtual devices::Display& display() = 0;
};

// What the platform calls it, for the message when it cannot be had.
extern const std::string_view programConsoleName;

// This platform's console. Throws std::exception, before anything is shown,
// when the program has none it can use.
std::unique_ptr<ProgramConsole> openProgramConsole();

}  // namespace archive
