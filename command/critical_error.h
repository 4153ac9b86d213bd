#pragma once
// The DOS critical-error prompt: a drive not ready, a diskette that cannot
// be read, a write-protected one, a write fault. Retry runs the operation again, Fail
// fails that one operation and the script goes on, Abort ends the script.
#include "dos_error.h"
#include "dos_host_errors.h"
#include "interpreter_state.h"

namespace command {

// Thrown by Abort; the interpreter ends the script.
struct BatchAbort {};

bool isCriticalError(int dosError);

// Shows the prompt for the error on the drive and reads keys until one of
// A, R or F (either case). The end of input answers Abort.
enum class CriticalAnswer { retry, fail };
CriticalAnswer askCriticalError(InterpreterState& state, int dosError, char drive, dos::Access access);

// Runs the operation; a critical DosError gets the prompt, so the
// operation is retried or, on Fail, false is returned. Other DosErrors
// pass through.
template <class Operation>
bool withCriticalErrors(InterpreterState& state, char drive, dos::Access access, Operation&& operation) {
  for (;;) {
    try {
      operation();
      return true;
    } catch (const dos::DosError& error) {
      if (!isCriticalError(error.number())) throw;
      if (askCriticalError(state, error.number(), drive, access) == CriticalAnswer::fail) return false;
    }
  }
}

// The same for an operation that either works or does not: false on Fail
// and on any other DosError, for callers that tell no errors apart.
template <class Operation>
bool attempt(InterpreterState& state, char drive, dos::Access access, Operation&& operation) {
  try {
    return withCriticalErrors(state, drive, access, operation);
  } catch (const dos::DosError&) {
    return false;
  }
}

}  // namespace command
