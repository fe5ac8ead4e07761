// Unix paths as Wine's Z: drive shows them, for tests that share files with Unix programs.
#pragma once

#include "tests/support/TempFolder.h"

#include <windows.h>

#include <string>

inline std::string WindowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Creates a new folder /tmp/<prefix>-... of this process's own and returns its Unix path. /tmp is
// shared by every Wine prefix on the machine.
inline std::string ClaimUnixFolder(const std::string& prefix) {
    const std::string folder = testsupport::ClaimFolder("Z:\\tmp\\", prefix + "-");
    std::string unixPath = folder.substr(2);
    for (char& c : unixPath)
        if (c == '\\') c = '/';
    return unixPath;
}
