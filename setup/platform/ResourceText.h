// Splitting of the embedded text resources (language tables, installation
// description) into lines. Their byte positions are 16-bit counters in the format, so
// a resource holds at most kMaxResourceBytes bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kMaxResourceBytes = 32768;

// A CR ends a line and the byte after it (the LF) is skipped unexamined; text after
// the last CR is not a line. With `expandLineBreaks`, "[line]" in a line becomes
// CR LF. Throws SetupError (arithmetic overflow) for a resource that is too long.
std::vector<std::string> SplitResourceLines(std::string_view bytes, bool expandLineBreaks);
