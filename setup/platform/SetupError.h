// The setup program's run-time error: the platform's error number (a Win32 code or
// an HRESULT) and its description. Helpers over the platform throw it; the routines
// that own a report catch it and hand both parts to ShowError.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

class SetupError : public std::runtime_error {
  public:
    SetupError(int32_t number, std::string description);
    // The error with the platform's own description of `number`.
    explicit SetupError(int32_t number);

    int32_t Number() const { return number_; }
    const std::string& Description() const { return description_; }

  private:
    int32_t number_;
    std::string description_;
};

// The platform's text for an error code, without the trailing line break.
std::string ErrorDescription(int32_t number);

// Throws the calling thread's last error.
[[noreturn]] void RaiseLastError();
