#pragma once
// Ctrl-C (Ctrl-Break) while a batch job runs, as DOS takes it: not the end
// of the program but the question "Terminate batch job (Y/N)?". At a key
// wait the key comes as ETX (03h); at any other moment the terminal's
// interrupt is noted here and asked about before the next line.
namespace command {

class BreakRequests {
 public:
  virtual ~BreakRequests() = default;
  // On while a batch job runs; off, an interrupt ends the program again.
  virtual void watch(bool on) = 0;
  // True once after each interrupt noted while watching.
  virtual bool take() = 0;
};

// The keyboard's interrupt, as the process is signalled it
// (process_signals.h).
class InterruptSignals : public BreakRequests {
 public:
  ~InterruptSignals() override { watch(false); }
  void watch(bool on) override;
  bool take() override;
};

}  // namespace command
