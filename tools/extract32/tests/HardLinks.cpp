#include "HardLinks.h"

#include <windows.h>

namespace {

std::wstring Wide(const std::string& text) {
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.pop_back(); // the terminating NUL
    return wide;
}

using UnixNameFunction = char*(__cdecl*)(const wchar_t*);

// Wine's own export that gives a path's Unix name; absent on Windows.
UnixNameFunction WineUnixName() {
    return reinterpret_cast<UnixNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixName(UnixNameFunction unixName, const std::string& path) {
    char* name = unixName(Wide(path).c_str());
    std::string unixPath = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return unixPath;
}

// Wine starts the Unix program that CreateProcess names; its handle does not tell
// when the program ends, so the caller awaits its effect.
bool StartUnixProgram(std::string command) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool AwaitExists(const std::string& path) {
    for (int waited = 0; waited < 60000 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 10) // generous for a slow machine
        Sleep(10);
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool MakeHardLink(const std::string& link, const std::string& target) {
    UnixNameFunction unixName = WineUnixName();
    if (!unixName) return CreateHardLinkA(link.c_str(), target.c_str(), nullptr);
    std::string unixLink = UnixName(unixName, link);
    std::string unixTarget = UnixName(unixName, target);
    return !unixLink.empty() && !unixTarget.empty() &&
           StartUnixProgram("/bin/ln \"" + unixTarget + "\" \"" + unixLink + "\"") && AwaitExists(link);
}
