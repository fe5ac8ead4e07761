// A shell link (.lnk) read back: what it starts and in which folder.
#pragma once

#include <optional>
#include <string>

namespace e2e {

struct ShortcutTarget {
    std::string target;
    std::string workingFolder;
};

// None when the file is not a shell link that loads.
std::optional<ShortcutTarget> ReadShortcut(const std::string& lnkPath);

} // namespace e2e
