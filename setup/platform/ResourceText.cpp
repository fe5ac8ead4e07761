#include "ResourceText.h"

#include "AnsiText.h"
#include "SetupError.h"

std::vector<std::string> SplitResourceLines(std::string_view bytes, bool expandLineBreaks) {
    if (bytes.size() > kMaxResourceBytes) throw SetupError(ERROR_ARITHMETIC_OVERFLOW);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            line += bytes[i];
            continue;
        }
        lines.push_back(expandLineBreaks ? ansi::Replace(line, "[line]", "\r\n") : line);
        line.clear();
        ++i;
    }
    return lines;
}
