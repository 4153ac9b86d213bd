#include "critical_error.h"

#include <string>

namespace command {

// 25 is a write fault: the host disk under an image file is full, which
// DOS, knowing no host, can only tell as the drive failing to write.
bool isCriticalError(int dosError) {
  return dosError == dos::dos_error::diskNotReady || dosError == dos::dos_error::deviceIoError ||
         dosError == dos::dos_error::permissionDenied || dosError == dos::dos_error::deviceFault;
}

namespace {
std::string message(int dosError, char drive, dos::Access access) {
  std::string direction = access == dos::Access::write ? " writing drive " : " reading drive ";
  std::string what = dosError == dos::dos_error::diskNotReady       ? "Not ready"
                     : dosError == dos::dos_error::permissionDenied ? "Write protect error"
                     : dosError == dos::dos_error::deviceFault      ? "Write fault error"
                                                                        : "General failure";
  return what + direction + drive;
}
}  // namespace

CriticalAnswer askCriticalError(InterpreterState& state, int dosError, char drive, dos::Access access) {
  state.out.printLine();
  state.out.printLine(message(dosError, drive, access));
  state.out.print("Abort, Retry, Fail?");
  state.out.flush();
  for (;;) {
    std::optional<char> key = state.keys.readKey();
    char answer = key ? static_cast<char>(*key & ~0x20) : 'A';
    if (answer != 'A' && answer != 'R' && answer != 'F') continue;
    state.out.printLine(key ? std::string(1, *key) : std::string());
    if (answer == 'A') throw BatchAbort{};
    return answer == 'R' ? CriticalAnswer::retry : CriticalAnswer::fail;
  }
}

}  // namespace command
