#pragma once
// The DOS error numbers that console and file operations raise, and the
// exception that carries one to the console's error dispatcher.
#include <stdexcept>
#include <string>

namespace dos {

namespace dos_error {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int outOfMemory = 7;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int badFileNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMediaError = 72;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace dos_error

// Thrown by an operation that fails; ErrorDispatch turns it into the trap's
// decision. Code outside a dispatched operation never sees it once a trap is
// installed.
class DosError : public std::runtime_error {
 public:
  explicit DosError(int number, const std::string& what = {})
      : std::runtime_error(what.empty() ? "DOS error " + std::to_string(number) : what),
        number_(number) {}
  int number() const noexcept { return number_; }

 private:
  int number_;
};

}  // namespace dos
