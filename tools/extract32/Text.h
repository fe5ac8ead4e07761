// Conversions between the platform's wide text and byte text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::wstring Widen(std::string_view text, UINT codePage);
std::string Narrow(std::wstring_view text, UINT codePage);

// The platform's description of an error code, without its line break.
std::wstring ErrorText(DWORD error);
