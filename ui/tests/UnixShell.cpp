#include "UnixShell.h"

#include <windows.h>

#include <stdexcept>

namespace unixshell {

void Start(const std::string& script) {
    std::string line = "Z:\\bin\\sh -c \"" + script + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw std::runtime_error("cannot start the Unix shell for: " + script + " (error " +
                                 std::to_string(GetLastError()) + ")");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

namespace {
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits for the change notification or, with `serve`, for a message and serves it.
void WaitOnce(HANDLE change, int ms, const std::function<void()>& serve) {
    const DWORD got = serve ? MsgWaitForMultipleObjects(1, &change, FALSE, DWORD(ms), QS_ALLINPUT)
                            : WaitForSingleObject(change, DWORD(ms));
    if (got == WAIT_FAILED || (got == WAIT_OBJECT_0 && !FindNextChangeNotification(change)))
        throw std::runtime_error("waiting on a folder's changes failed (error " +
                                 std::to_string(GetLastError()) + ")");
    if (serve && got == WAIT_OBJECT_0 + 1) serve();
}
} // namespace

std::string WaitForAnyFile(const std::string& folder, const std::vector<std::string>& names, int ms,
                           const std::function<void()>& serve) {
    const auto present = [&]() -> std::string {
        for (const std::string& name : names)
            if (Exists(folder + "\\" + name)) return name;
        return "";
    };
    // Watched before the first look, so that a file that appears in between still wakes us.
    HANDLE change = FindFirstChangeNotificationA(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (change == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot watch " + folder + " (error " + std::to_string(GetLastError()) +
                                 ")");
    const DWORD start = GetTickCount();
    std::string found;
    try {
        for (int left = ms; (found = present()).empty() && left > 0; left = ms - int(GetTickCount() - start))
            WaitOnce(change, left, serve);
    } catch (...) {
        FindCloseChangeNotification(change);
        throw;
    }
    FindCloseChangeNotification(change);
    return found;
}

bool WaitForFile(const std::string& folder, const std::string& name, int ms,
                 const std::function<void()>& serve) {
    return !WaitForAnyFile(folder, {name}, ms, serve).empty();
}

} // namespace unixshell
