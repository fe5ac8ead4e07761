// Small pieces shared by the Windows test programs: a throw-away folder and today's date.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace testsupport {

// Removes `folder` with everything in it, read-only files included.
inline void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// Creates a new folder in `parent` (which ends with "\\") named `stem` and a number, and returns
// its path. Wine's process ids repeat, from one prefix to the next and within one prefix once
// enough processes have come and gone, so a name made from the id alone can be one that an
// earlier process left behind: a name that exists already belongs to someone else, and the
// next one is tried.
inline std::string ClaimFolder(const std::string& parent, const std::string& stem) {
    static std::atomic<int> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string folder =
            parent + stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create the folder " + folder + " (error " +
                                     std::to_string(error) + ")");
    }
    throw std::runtime_error("no folder of its own in " + parent + " for " + stem);
}

inline std::string TempPath() {
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("no temporary folder (error " + std::to_string(GetLastError()) + ")");
    return temp;
}

// A new empty folder of this object's own in the temporary folder, named `stem` and a number,
// removed with its content at the end.
class TempFolder {
  public:
    explicit TempFolder(const std::string& stem = "qvsetup-") : path_(ClaimFolder(TempPath(), stem)) {}
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a final "\".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// Today's local date as yyyymmdd, as the programs under test write it.
inline std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

} // namespace testsupport
