// Copies into a caller's buffer that abandon, instead of crashing, when the
// buffer turns out not to be writable.
//
// Windows: a vectored exception handler, installed for the duration of a
// download call, turns an access violation raised inside GuardedCopy into a
// jump back to it (GCC's __builtin_setjmp/__builtin_longjmp, which mingw-w64
// supports on 32 and 64 bits; the 32-bit exception chain is restored after the
// jump). Only the copy runs under the guard: no lock, allocation or object
// lives inside it, so nothing is left half done.
//
// POSIX: no guard. Catching SIGSEGV would mean taking over a process-wide
// signal handler from inside a library; a buffer that is not writable is the
// caller's programming error and faults as any other bad pointer would.
#pragma once

#include <cstddef>

namespace qelvan {

class FaultGuardScope {
  public:
    FaultGuardScope();
    ~FaultGuardScope();
    FaultGuardScope(const FaultGuardScope&) = delete;
    FaultGuardScope& operator=(const FaultGuardScope&) = delete;

  private:
    [[maybe_unused]] void* handler_ = nullptr; // Windows only
};

// memcpy that returns false when the copy faulted (Windows, inside a scope).
bool GuardedCopy(void* dst, const void* src, size_t length);

} // namespace qelvan
