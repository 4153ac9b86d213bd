#pragma once
// Host failures as the DOS error numbers a DOS program would have met, in
// one table (dos_host_errors.cpp), and the DosError that carries the host's
// own error text with its number.
#include <cerrno>
#include <string>

#include "dos_error.h"

namespace dos {

enum class Access { read, write };

// errno of a failed host call on a path. A missing name is a missing
// folder on the path (76): callers that know the name itself was the file
// to read ask dosErrorOpeningFile instead.
int dosErrorFromErrno(int error, Access access);
// The same for opening the named file itself: there ENOENT is a file that
// is not there (53) when reading; creating a file fails with ENOENT only
// when a folder of its path is missing (76).
int dosErrorOpeningFile(int error, Access access);

// A DosError whose what() is the host's error text (strerror), so that the
// reason can be told when the program ends on it.
class HostError : public DosError {
 public:
  HostError(int number, int hostError);
  // A host error of another kind than errno (a Windows error code), with its text.
  HostError(int number, int hostError, const std::string& text);
  int hostError() const noexcept { return hostError_; }

 private:
  int hostError_;
};

// Throws the HostError of errno `error` from a host call on a path.
[[noreturn]] void throwHostError(int error, Access access);

// What went wrong, for a person: the host's error text for a HostError,
// else the DOS message of the number ("Disk not ready").
std::string explanation(const DosError& error);
// The DOS message of an error number, as the BASIC runtime words it.
std::string dosErrorText(int number);

}  // namespace dos
