#pragma once
// Routes every failing console or file operation to one installed error trap
// and carries out its decision: run that same operation again, go on after
// it, or end the program.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "dos_error.h"

namespace console {

using dos::DosError;
namespace dos_error = dos::dos_error;

// Thrown when the flow ends the program (Esc at the menu) or the trap
// decides to; the program's top level catches it and ends with code 0.
struct ProgramEnd {};

enum class Resume { retry, next, end };

class ErrorDispatch {
 public:
  using Trap = std::function<Resume()>;

  // The trap reads currentError() and returns what to do.
  void install(Trap trap) { trap_ = std::move(trap); }
  // Once the flow has ended nothing enters the trap again.
  void uninstall() { trap_ = nullptr; }
  bool installed() const { return static_cast<bool>(trap_); }

  // Why the trap ended the program: the text of the error it was handling
  // (what() of its DosError); empty while it has not.
  const std::string& endReason() const { return endReason_; }

  // The error being handled; 0 outside the trap.
  int currentError() const { return currentError_; }
  // Which run() the error being handled came from: the same on every retry
  // of one operation, new for the next operation; 0 outside the trap.
  std::uint64_t currentOperation() const { return currentOperation_; }

  // Runs one operation. A DosError it raises enters the trap: `retry` runs
  // the operation again from its beginning, `next` returns as if it had been
  // done, `end` throws ProgramEnd. Without a trap, or for an error raised
  // while the trap itself runs, the DosError propagates unchanged.
  template <class Operation>
  void run(Operation&& operation) {
    const std::uint64_t serial = ++operationsRun_;
    for (;;) {
      try {
        operation();
        return;
      } catch (const DosError& error) {
        if (!trap_ || inTrap_) throw;
        switch (enter(error.number(), serial)) {
          case Resume::retry: continue;
          case Resume::next: return;
          case Resume::end:
            endReason_ = error.what();
            throw ProgramEnd{};
        }
      }
    }
  }

 private:
  Resume enter(int number, std::uint64_t serial) {
    inTrap_ = true;
    currentError_ = number;
    currentOperation_ = serial;
    struct Leave {
      ErrorDispatch& d;
      ~Leave() {
        d.inTrap_ = false;
        d.currentError_ = 0;
        d.currentOperation_ = 0;
      }
    } leave{*this};
    return trap_();
  }

  Trap trap_;
  int currentError_ = 0;
  std::uint64_t currentOperation_ = 0;
  std::uint64_t operationsRun_ = 0;
  bool inTrap_ = false;
  std::string endReason_;
};

}  // namespace console
