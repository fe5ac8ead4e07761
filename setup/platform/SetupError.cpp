#include "SetupError.h"

SetupError::SetupError(int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

SetupError::SetupError(int32_t number) : SetupError(number, ErrorDescription(number)) {}

std::string ErrorDescription(int32_t number) {
    char* text = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD n = FormatMessageA(flags, nullptr, static_cast<DWORD>(number), 0, reinterpret_cast<char*>(&text), 0,
                             nullptr);
    std::string description(text ? text : "", n);
    if (text) LocalFree(text);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
        description.pop_back();
    return description;
}

void RaiseLastError() {
    DWORD code = GetLastError();
    // A failure that left no code must still not pass for success.
    throw SetupError(static_cast<int32_t>(code ? code : ERROR_GEN_FAILURE));
}
