// Text helpers for the setup program's single-byte text in the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace ansi {

// Case mapping by the system's ANSI code page, as the platform does it.
std::string LCase(std::string text);
std::string UCase(std::string text);

// Every occurrence of `find` in `text` replaced by `with`, left to right.
std::string Replace(std::string text, std::string_view find, std::string_view with);

bool EndsWith(std::string_view text, std::string_view tail);

} // namespace ansi
