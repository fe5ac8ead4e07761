// Unix paths as Wine's Z: drive shows them, for tests that share files with Unix programs.
#pragma once

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

inline std::string WindowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Creates a new folder /tmp/<prefix>-... and returns its Unix path. /tmp is shared by every
// Wine prefix on the machine and Wine's process ids repeat from one prefix to the next, so
// the name is claimed: a folder that exists already belongs to someone else.
inline std::string ClaimUnixFolder(const std::string& prefix) {
    static std::atomic<int> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string folder = "/tmp/" + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
        if (CreateDirectoryA(WindowsPathOf(folder).c_str(), nullptr)) return folder;
    }
    throw std::runtime_error("no folder of its own under /tmp for " + prefix);
}
